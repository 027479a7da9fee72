// Connect and disconnect: the unit power-cycled into its communication or operating mode.
#include <QGroupBox>
#include <QPushButton>

#include "app/TForm1.h"
#include "app/widgets/SpeedButton.h"
#include "dongle/AdapterSetup.h"
#include "dongle/Connection.h"

namespace ombrel {

void TForm1::bbConnectClick() {
    const DeviceOperation operation(state().device);
    if (!OpenOnDemand()) return;
    setBusy(true);
    const ConnectOutcome outcome =
        ConnectUnit(unitLink(), state().rawOutput, [this] { setBusy(false); });
    if (outcome.result == ConnectResult::NoAnswer) {
        // Silence from an adapter whose pins cannot switch the unit: say so, not "cables".
        if (const auto hint =
                NotSetUpHintForOpenAdapter(env().adapters, state().adapter, state().portId))
            AppendLog(*hint);
    }
    if (outcome.result != ConnectResult::Connected) return;
    const IdentityAnswer& answer = outcome.identity;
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
    DisconnectUnit(unitLink());
    gbDongle->setTitle(QStringLiteral("Dongle"));
    for (QWidget* w : std::initializer_list<QWidget*>{bbRead, bbSend, bbKal, bbTest, sbAbfrage,
                                                      bbReadVersion, bInfo})
        w->setEnabled(false);
    setBusy(false);
}

}  // namespace ombrel
