// Read-out ("Auslesen") and transfer ("Übertragen") of the settings and live values.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "app/TForm1.h"
#include "app/widgets/ProgressBar.h"
#include "app/widgets/SpeedButton.h"
#include "dongle/Text.h"
#include "settings/ReadoutRun.h"

namespace ombrel {

void TForm1::bbReadClick() {
    ReadOut();
}

ReadoutOutcome TForm1::ReadOut() {
    const DeviceOperation operation(state().device);
    ReadoutState& rs = state().readout;
    bbRead->setEnabled(false);
    rs.ok = false;
    env().platform.processEvents();
    if (!OpenOnDemand()) {
        bbRead->setEnabled(true);
        rs.quiet = rs.verifyOnly = false;
        return {};
    }
    const bool announce = !rs.verifyOnly && !Timer1->isActive() && !rs.quiet;
    const ReadoutOutcome outcome = ReadOutSettings(
        unitLink(), {state().rawOutput, announce, [this] { bbRead->setEnabled(true); }});
    if (outcome.ok) {
        const ReadoutReply reply = outcome.reply();
        setSelectorColour(SelectorColour::Lime);
        rs.lastAnswer = outcome.bytes;
        if (!rs.verifyOnly) {
            rs.Tref = reply.Tref();
            rs.Ton = reply.Ton();
            rs.Toff = reply.Toff();
            ShowVersion(reply.FirmwareVersion(), reply.UnitId(), reply.RequiredManagerVersion());
            RefreshStatusDisplay(reply);
            state().record = reply.Settings();
            SetFormA(0);
            if (announce)
                edComment->setText(QString::fromUtf8(_("Ausgelesene Werte Nr.")) +
                                   QString::number(rs.number++));
            if (!sbAbfrage->down()) bbSend->setEnabled(true);
        }
        rs.ok = true;
        bbRead->setEnabled(true);
    } else {
        lblVersion->setText(QStringLiteral("V?.?"));
        lblID->setText(QStringLiteral("ID:?"));
        StopContinuousQuery();
    }
    rs.quiet = rs.verifyOnly = false;
    return outcome;
}

void TForm1::bbSendClick() {
    if (state().confirm &&
        !env().platform.askYesNo(_("ACHTUNG:\nSollen alle Einstellungen übertragen werden ?\n")))
        return;
    const DeviceOperation operation(state().device);
    if (!OpenOnDemand()) return;
    bbSend->setEnabled(false);
    pbAktiv->setMaximum(15);
    pbAktiv->setValue(0);
    pbAktiv->setVisible(true);
    set_var();
    const SettingsRecord sent = state().record;
    TransferObserver observer;
    observer.progress = [this](int address) { pbAktiv->setValue(address); };
    observer.verify = [this] {
        state().readout.quiet = true;
        state().readout.verifyOnly = true;
        return ReadOut();
    };
    TransferSettings(unitLink(), sent, observer);
    pbAktiv->setVisible(false);
    bbSend->setEnabled(true);
}

}  // namespace ombrel
