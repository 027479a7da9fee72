// Calibration of the unit's three reference levels ("Kalibrieren").
#include <QLineEdit>
#include <QPushButton>

#include "app/TForm1.h"
#include "app/widgets/RadioGroup.h"
#include "checks/Calibration.h"
#include "checks/LiveCheckState.h"
#include "dongle/Text.h"

namespace ombrel {
namespace {

// Enables the calibration button again however the run ends.
class ReenableOnExit {
public:
    explicit ReenableOnExit(QWidget* w) : w_(w) {}
    ~ReenableOnExit() { w_->setEnabled(true); }
    ReenableOnExit(const ReenableOnExit&) = delete;
    ReenableOnExit& operator=(const ReenableOnExit&) = delete;

private:
    QWidget* w_;
};

std::uint8_t InitialOf(const QLineEdit* field) {
    const QList<uint> characters = field->text().toUcs4();
    return TesterInitialByte(characters.isEmpty() ? 0 : static_cast<char32_t>(characters.front()));
}

}  // namespace

void TForm1::bbKalClick() {
    if (state().confirm &&
        !env().platform.askYesNo(
            _("ACHTUNG:\nSoll der Abgleich der Referenzwerte durchgeführt werden?\n")))
        return;
    const DeviceOperation operation(state().device);
    env().platform.processEvents();
    bbKal->setEnabled(false);
    const ReenableOnExit reenable(bbKal);

    state().readout.quiet = true;
    bbReadClick();
    const auto previousSpeed = static_cast<std::uint8_t>(rgReaction->itemIndex());
    env().platform.sleepMs(300);
    if (!state().readout.ok || !OpenOnDemand()) return;

    ClearLog();
    const CalibrationLink calibration{env().adapters, env().platform, log(), state().adapter};
    if (const ReferencesOutcome references = TakeReferences(calibration); !references.complete) {
        // Nothing restores the speed: the window shows the one the unit now has.
        if (references.speedSet) {
            state().record.SetReaction(*references.speedSet);
            rgReaction->setItemIndex(*references.speedSet);
        }
        return;
    }
    RestoreReaction(calibration, previousSpeed);

    state().readout.quiet = true;
    bbReadClick();
    if (!state().readout.ok) return;
    if (rgReaction->itemIndex() != previousSpeed) {
        AppendLog(_("Fehler beim Wiederherstellen der Reaktionsgeschwindigkeit!"));
        return;
    }
    AppendLog(_("OK"));
    env().platform.sleepMs(250);

    if (!FirstCalibrationPending(calibration)) return;
    WriteCalibrationDate(calibration, env().platform.localDate());
    WriteTesterInitials(calibration, {InitialOf(edP1), InitialOf(edP2), InitialOf(edP3)});
}

}  // namespace ombrel
