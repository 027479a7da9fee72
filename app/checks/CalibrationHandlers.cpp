// Calibration of the unit's three reference levels ("Kalibrieren").
#include <QLineEdit>
#include <QPushButton>

#include "app/TForm1.h"
#include "app/widgets/RadioGroup.h"
#include "checks/CalibrationRun.h"
#include "dongle/Text.h"
#include "settings/ReadoutRun.h"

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
    env().platform.sleepMs(kBeforeCalibrationMs);
    if (!state().readout.ok || !OpenOnDemand()) return;

    CalibrationRequest request;
    request.previousSpeed = previousSpeed;
    request.initials = {InitialOf(edP1), InitialOf(edP2), InitialOf(edP3)};
    request.readReaction = [this]() -> std::optional<int> {
        state().readout.quiet = true;
        if (!ReadOut().ok) return std::nullopt;
        return rgReaction->itemIndex();
    };
    const CalibrationOutcome outcome = RunCalibration(unitLink(), request);
    // Nothing restores the speed after failed references: the window shows the one the
    // unit now has.
    if (outcome.result == CalibrationResult::ReferencesFailed && outcome.speedSet) {
        state().record.SetReaction(*outcome.speedSet);
        rgReaction->setItemIndex(*outcome.speedSet);
    }
}

}  // namespace ombrel
