// Read-out ("Auslesen") and transfer ("Übertragen") of the settings and live values.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "app/TForm1.h"
#include "app/widgets/ProgressBar.h"
#include "app/widgets/SpeedButton.h"
#include "dongle/Text.h"
#include "dongle/UnitCommands.h"
#include "settings/Readout.h"

namespace ombrel {
namespace {

constexpr int kReadoutAttempts = 3;
const std::string kLongRule(71, '-');

}  // namespace

void TForm1::bbReadClick() {
    const DeviceOperation operation(state().device);
    ReadoutState& rs = state().readout;
    bbRead->setEnabled(false);
    rs.ok = false;
    env().platform.processEvents();
    if (!OpenOnDemand()) {
        bbRead->setEnabled(true);
        rs.quiet = rs.verifyOnly = false;
        return;
    }
    int failed = 0;
    while (!rs.ok && failed < kReadoutAttempts) {
        const ReadoutAttempt attempt = RunReadoutAttempt(env().adapters, state().adapter);
        if (!attempt.complete()) {
            bbRead->setEnabled(true);
            ++failed;
            continue;
        }
        if (state().rawOutput) {
            ClearLog();
            for (const std::string& line : RawByteLines(attempt.bytes.data(), 41)) AppendLog(line);
        }
        const ReadoutReply reply = attempt.reply();
        if (!reply.ChecksumOk()) {
            bbRead->setEnabled(true);
            ++failed;
            continue;
        }
        setSelectorColour(SelectorColour::Lime);
        rs.lastAnswer = attempt.bytes;
        if (!rs.verifyOnly) {
            rs.Tref = reply.Tref();
            rs.Ton = reply.Ton();
            rs.Toff = reply.Toff();
            ShowVersion(reply.FirmwareVersion(), reply.UnitId(), reply.RequiredManagerVersion());
            RefreshStatusDisplay(reply);
            state().record = reply.Settings();
            SetFormA(0);
            if (!Timer1->isActive() && !rs.quiet) {
                AppendLog(_("Gerät wurde ausgelesen!"));
                if (reply.NeedsCalibration()) AppendLog(_("Gerät muss kalibriert werden !!!"));
                edComment->setText(QString::fromUtf8(_("Ausgelesene Werte Nr.")) +
                                   QString::number(rs.number++));
            }
            if (!sbAbfrage->down()) bbSend->setEnabled(true);
        }
        rs.quiet = rs.verifyOnly = false;
        rs.ok = true;
        bbRead->setEnabled(true);
    }
    if (rs.ok) return;
    AppendLog(kLongRule);
    AppendLog(_("Keine oder falsche Antwort vom Gerät !!!"));
    lblVersion->setText(QStringLiteral("V?.?"));
    lblID->setText(QStringLiteral("ID:?"));
    env().platform.beep(Beep::Exclamation);
    StopContinuousQuery();
    rs.quiet = rs.verifyOnly = false;
}

void TForm1::bbSendClick() {
    if (state().confirm &&
        !env().platform.askYesNo(_("ACHTUNG:\nSollen alle Einstellungen übertragen werden ?\n")))
        return;
    const DeviceOperation operation(state().device);
    if (!OpenOnDemand()) return;
    ClearLog();
    AppendLog(_("Übertrage die Einstellungen..."));
    bbSend->setEnabled(false);
    pbAktiv->setMaximum(15);
    pbAktiv->setValue(0);
    pbAktiv->setVisible(true);
    set_var();
    const SettingsRecord sent = state().record;
    WriteSettingsRecord(env().adapters, state().adapter, sent,
                        [this](int address) { pbAktiv->setValue(address); });
    AppendLog(_("Prüfe die Übertragung..."));
    state().readout.quiet = true;
    state().readout.verifyOnly = true;
    bbReadClick();
    if (state().readout.ok) {
        int differing = 0;
        for (std::size_t i = 0; i < SettingsRecord::kSize; ++i) {
            if (sent[i] != state().readout.lastAnswer[i]) {
                AppendLog(_("Fehler beim Übertragen der Einstellungen !"));
                ++differing;
            }
        }
        if (differing == 0) AppendLog(_("Die Einstellungen wurden übertragen!"));
    }
    pbAktiv->setVisible(false);
    bbSend->setEnabled(true);
}

}  // namespace ombrel
