#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "checks/Calibration.h"

namespace ombrel {

enum class CalibrationResult {
    Calibrated,
    ReferencesFailed,  // the fast reference was bad; the log says so
    ReadoutFailed,     // the read-out after the run got no good answer
    SpeedNotRestored,  // the unit kept another reaction speed than it had before
};

struct CalibrationOutcome {
    CalibrationResult result = CalibrationResult::Calibrated;
    // After failed references: the speed the unit now runs at, if a speed frame went out.
    std::optional<std::uint8_t> speedSet;
    bool firstCalibration = false;  // the date and the initials were written now
};

struct CalibrationRequest {
    std::uint8_t previousSpeed = 0;          // the reaction speed before the run
    std::array<std::uint8_t, 3> initials{};  // as TesterInitialByte stores them
    std::optional<LocalDate> date;           // none: the platform's date when written
    // A quiet read-out; the reaction speed it shows, none when it failed.
    std::function<std::optional<int>()> readReaction;
};

// The calibration after a good read-out: clears the log, takes the three references,
// restores the reaction speed, checks it with a read-out, logs "OK" and, on a unit
// calibrated for the first time, writes the date and the tester's initials.
CalibrationOutcome RunCalibration(const UnitLink& link, const CalibrationRequest& request);

// A pause after the read-out that starts a calibration, before the first reference.
inline constexpr int kBeforeCalibrationMs = 300;

}  // namespace ombrel
