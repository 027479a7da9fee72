#pragma once

#include <cstdint>
#include <optional>

#include "SimUnit.h"

namespace ombrel::sim {

// The unit's bootloader in update mode: takes the set-up byte, the programming blocks and
// the end marker, and keeps the flashed image.
class SimBootloader {
public:
    // The unit was told to switch into update mode; its one-byte answer.
    UnitAnswer enter(SimUnit& unit);
    // One byte from the line while in update mode.
    std::optional<UnitAnswer> receive(SimUnit& unit, std::uint8_t byte, Clock::Duration t);
};

}  // namespace ombrel::sim
