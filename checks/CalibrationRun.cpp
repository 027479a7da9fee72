#include "checks/CalibrationRun.h"

#include "dongle/Text.h"

namespace ombrel {
namespace {
constexpr int kAfterCheckMs = 250;
}

CalibrationOutcome RunCalibration(const UnitLink& link, const CalibrationRequest& request) {
    CalibrationOutcome outcome;
    link.log.ClearLog();
    if (const ReferencesOutcome references = TakeReferences(link); !references.complete) {
        outcome.result = CalibrationResult::ReferencesFailed;
        outcome.speedSet = references.speedSet;
        return outcome;
    }
    RestoreReaction(link, request.previousSpeed);

    const std::optional<int> speed = request.readReaction();
    if (!speed) {
        outcome.result = CalibrationResult::ReadoutFailed;
        return outcome;
    }
    if (*speed != request.previousSpeed) {
        link.log.AppendLog(_("Fehler beim Wiederherstellen der Reaktionsgeschwindigkeit!"));
        outcome.result = CalibrationResult::SpeedNotRestored;
        return outcome;
    }
    link.log.AppendLog(_("OK"));
    link.platform.sleepMs(kAfterCheckMs);

    if (!FirstCalibrationPending(link)) return outcome;
    WriteCalibrationDate(link, request.date ? *request.date : link.platform.localDate());
    WriteTesterInitials(link, request.initials);
    outcome.firstCalibration = true;
    return outcome;
}

}  // namespace ombrel
