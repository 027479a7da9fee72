#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "dongle/UnitCommands.h"
#include "dongle/UnitLink.h"

namespace ombrel {

// The unit's required manager version that this program fulfils, and the program's own
// version as the version command names it.
inline constexpr std::uint8_t kCompatibleManagerVersion = 53;
inline constexpr int kManagerMajor = 5;
inline constexpr int kManagerMinor = 32;

enum class VersionResult { Read, NoAnswer, BadChecksum };

struct VersionOutcome {
    VersionResult result = VersionResult::NoAnswer;
    IdentityAnswer identity;
    bool compatible() const {
        return identity.requiredManagerVersion() == kCompatibleManagerVersion;
    }
};

// The version command (02 FF 01): on a good answer the log is cleared and shows the
// unit's version, its ID and whether this program suits it; otherwise a rule and why.
VersionOutcome ReadUnitVersion(const UnitLink& link);

// The unit's history from its EEPROM, as the info command logs it.
struct UnitInfo {
    struct Date {
        int day = 0;
        int month = 0;
        int year = 0;  // two digits, as stored
    };
    std::optional<Date> firstCalibration;  // none: "not calibrated"
    // The tester's initials as UTF-8 (empty for an empty field, "?" for an unreadable one);
    // only read when there is a date.
    std::array<std::string, 3> initials;
    std::optional<int> calibrations;  // none when the byte did not read back
    std::optional<int> updates;
};

// Reads the first-calibration date, the tester's initials and the calibration and update
// counts, and logs them.
UnitInfo ReadUnitInfo(const UnitLink& link);

// An initial as the calibration stored it, one Latin-1 byte, in UTF-8; 0 is no initial.
std::string InitialText(std::uint8_t stored);

}  // namespace ombrel
