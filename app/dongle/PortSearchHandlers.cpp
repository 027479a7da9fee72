// The adapter group's handlers: port search and the choice of an adapter.
#include <QComboBox>
#include <QPushButton>

#include "app/TForm1.h"
#include "app/widgets/SpeedButton.h"
#include "dongle/AccessAdvice.h"
#include "dongle/AdapterLayer.h"
#include "dongle/AdapterSetup.h"
#include "dongle/Text.h"

namespace ombrel {

namespace {
constexpr int kSearchLimit = 50;
}

void TForm1::bbSearchComClick() {
    const DeviceOperation operation(state().device);
    AppState& s = state();
    if (s.adapter != 0) {
        env().adapters.CloseAdapter(s.adapter);
        s.adapter = 0;
    }
    std::vector<RefusedAdapter> refused;
    // Each adapter's CBUS word is read in the open that reads its port ID, so an adapter
    // that cannot switch the unit is named before the technician tries to connect.
    const std::vector<AdapterEntry> found =
        env().adapters.ListAdapters(kSearchLimit, &refused, true);
    AppendLog(_("------ Suche Ports ------"));
    AppendLog(Format(_("%d Ports gefunden:"), static_cast<int>(found.size())));
    {
        // Filling the list is not the user's choice: cbComChange runs once, below.
        const QSignalBlocker quiet(cbCom);
        cbCom->clear();
        for (std::size_t i = 0; i < found.size(); ++i) {
            AppendLog(Format(_("%d. port-ID: %lu"), static_cast<int>(i + 1),
                             static_cast<unsigned long>(found[i].portId)));
            if (const auto hint = NotSetUpHintForListed(found[i])) AppendLog(*hint);
            cbCom->addItem(QString::number(found[i].portId));
        }
    }
    for (const std::string& line : AccessAdviceLines(refused)) AppendLog(line);
    AppendLog("-----------------------------------");
    if (cbCom->count() == 0) {
        for (QWidget* w :
             std::initializer_list<QWidget*>{bbRead, bbSend, bbUpdate, bbKal, bbTest, sbAbfrage,
                                             bbReadVersion, bbDisconnect, bbConnect, bInfo})
            w->setEnabled(false);
        setSelectorColour(SelectorColour::Normal);
        return;
    }
    {
        const QSignalBlocker quiet(cbCom);
        cbCom->setCurrentIndex(0);
    }
    cbComChange();
    for (QWidget* w : std::initializer_list<QWidget*>{bbUpdate, bbConnect, bbDisconnect})
        w->setEnabled(true);
}

bool TForm1::OpenOnDemand() {
    const OpenOutcome outcome =
        ombrel::OpenOnDemand(env().adapters, state().adapter, state().portId, kUnitBaud);
    if (outcome == OpenOutcome::Opened) setSelectorColour(SelectorColour::Normal);
    if (outcome == OpenOutcome::Failed) {
        setSelectorColour(SelectorColour::Red);
        // Beyond the red selector: a refused or held adapter is something to tell.
        for (const std::string& line : AccessAdviceLines(env().adapters.lastOpenRefused()))
            AppendLog(line);
    }
    return state().adapter != 0;
}

void TForm1::cbComChange() {
    const DeviceOperation operation(state().device);
    AppState& s = state();
    if (s.adapter != 0) {
        env().adapters.CloseAdapter(s.adapter);
        s.adapter = 0;
    }
    if (cbCom->currentIndex() < 0) return;
    bool ok = false;
    const qulonglong id = cbCom->currentText().toULongLong(&ok);
    if (ok && id <= 0xFFFFFFFFull) s.portId = static_cast<std::uint32_t>(id);
}

}  // namespace ombrel
