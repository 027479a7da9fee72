#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "sim/SimUnit.h"

namespace ombrel::testing {

// A command frame b0, b1, (b0 + b1) mod 256 straight into a simulated unit, its bytes 4 ms
// apart from time `t` on (about as fast as they come at 2400 baud); the unit's answer.
inline std::optional<sim::UnitAnswer> SendFrame(sim::SimUnit& unit, std::uint8_t b0,
                                                std::uint8_t b1,
                                                Clock::Duration t = Clock::Duration{0}) {
    using std::chrono::milliseconds;
    unit.receive(b0, t);
    unit.receive(b1, t + milliseconds(4));
    return unit.receive(static_cast<std::uint8_t>(b0 + b1), t + milliseconds(8));
}

}  // namespace ombrel::testing
