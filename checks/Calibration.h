#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "dongle/AdapterLayer.h"
#include "dongle/Log.h"
#include "dongle/PlatformServices.h"
#include "dongle/UnitLink.h"

namespace ombrel {

// The unit's EEPROM addresses the calibration touches.
inline constexpr std::uint8_t kReactionAddress = 0x0F;
inline constexpr std::uint8_t kFirstInitialAddress = 0xE6;  // three initials, 0xE6-0xE8
inline constexpr std::uint8_t kCalibrationDayAddress = 0xF0;
inline constexpr std::uint8_t kCalibrationMonthAddress = 0xF1;
inline constexpr std::uint8_t kCalibrationYearAddress = 0xF2;
// The unit command that takes the reference of the current reaction speed.
inline constexpr std::uint8_t kCalibrateCommand = 0xFC;
// The fast reaction speed: the last one the references are taken at.
inline constexpr std::uint8_t kFastReaction = 0;
// A day byte of this or more means that no calibration date is stored yet.
inline constexpr std::uint8_t kNoCalibrationDay = 32;

// What a calibration run talks through. Its frames go out untraced.
using CalibrationLink = UnitLink;

// The calibrate command's answer: the reference, high byte first, and their 8-bit sum.
struct ReferenceAnswer {
    int received = 0;
    std::array<std::uint8_t, 3> bytes{};

    bool valid() const;
    int level() const { return bytes[0] * 256 + bytes[1]; }
};

// How taking the references ended.
struct ReferencesOutcome {
    bool complete = false;  // false: the fast reference was bad, and the run stops there
    // The reaction speed last sent to the unit in full: the one it runs at now. None when
    // no speed frame went out whole.
    std::optional<std::uint8_t> speedSet;
};

// Sets the unit to each reaction speed in turn, slow, medium and fast, and has it take its
// reference there, logging each good one. A bad answer for the slow or the medium speed is
// passed over; a bad one for the fast speed stops the run with a line saying so and
// whether the unit now runs at the fast speed. Nothing restores the speed then.
ReferencesOutcome TakeReferences(const CalibrationLink& link);

// Sets the reaction speed the unit had before the run.
void RestoreReaction(const CalibrationLink& link, std::uint8_t speed);

// True when the unit has no first-calibration date yet (its day byte reads as 32 or more).
// An answer that is short or whose two bytes differ counts as "has a date": nothing is
// written over what might be there.
bool FirstCalibrationPending(const CalibrationLink& link);

// Writes the day, month and year (minus 2000) of the first calibration.
void WriteCalibrationDate(const CalibrationLink& link, const LocalDate& date);

// Writes the three tester initials, one byte each (0 for an empty field).
void WriteTesterInitials(const CalibrationLink& link, const std::array<std::uint8_t, 3>& initials);

// The byte an initial is stored as: the character in the one-byte Latin-1 code page, "?"
// for a character that has no byte there, 0 for none (`first` = 0).
std::uint8_t TesterInitialByte(char32_t first);

}  // namespace ombrel
