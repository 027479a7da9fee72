// Connect and disconnect: the unit power-cycled into its communication or operating mode.
#include <QGroupBox>
#include <QPushButton>

#include "app/TForm1.h"
#include "app/widgets/SpeedButton.h"
#include "dongle/Text.h"
#include "dongle/UnitCommands.h"

namespace ombrel {

void TForm1::bbConnectClick() {
    const DeviceOperation operation(state().device);
    if (!OpenOnDemand()) return;
    const FtHandle handle = state().adapter;
    setBusy(true);
    PowerUpInCommunicationMode(env().adapters, env().platform, handle);
    setBusy(false);
    env().platform.sleepMs(50);

    const IdentityAnswer answer = RequestIdentity(env().adapters, handle, 0xF0);
    if (!answer.complete()) {
        AppendLog(_("NICHT verbunden(1) !"));
        return;
    }
    if (state().rawOutput) {
        ClearLog();
        for (const std::string& line : RawByteLines(answer.bytes.data(), 4)) AppendLog(line);
    }
    if (!answer.checksumOk()) {
        AppendLog(_("NICHT verbunden(2) !"));
        return;
    }
    AppendLog(Format(_("Mit Gerät verbunden. ID: %d"), static_cast<int>(answer.unitId())));
    ShowVersion(answer.firmwareVersion(), answer.unitId(), answer.requiredManagerVersion());
    for (QWidget* w :
         std::initializer_list<QWidget*>{bbRead, bbUpdate, bbKal, bbTest, sbAbfrage, bbReadVersion,
                                         bbConnect, bbDisconnect, bInfo})
        w->setEnabled(true);
    env().platform.sleepMs(250);
    state().readout.quiet = true;
    bbReadClick();
}

void TForm1::bbDisconnectClick() {
    const DeviceOperation operation(state().device);
    if (!OpenOnDemand()) return;
    setBusy(true);
    PowerUpInOperatingMode(env().adapters, env().platform, state().adapter);
    gbDongle->setTitle(QStringLiteral("Dongle"));
    AppendLog(_("Verbindung getrennt, Gerät im Betriebsmodus !"));
    for (QWidget* w : std::initializer_list<QWidget*>{bbRead, bbSend, bbKal, bbTest, sbAbfrage,
                                                      bbReadVersion, bInfo})
        w->setEnabled(false);
    setBusy(false);
}

}  // namespace ombrel
