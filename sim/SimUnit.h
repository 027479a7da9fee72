#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "dongle/Clock.h"

namespace ombrel::sim {

// A unit's answer to a frame: its bytes and how long the unit takes before sending them.
struct UnitAnswer {
    std::vector<std::uint8_t> bytes;
    Clock::Duration delay{0};
};

// The simulated push-button unit behind an adapter: powered by CBUS2, started in
// communication mode when CBUS3 is high at power-up and in operating mode (silent on the
// line) otherwise. In communication mode it takes 3-byte command frames.
class SimUnit {
public:
    enum class Mode { Off, Operating, Communication };

    struct Identity {
        std::uint8_t firmwareVersion = 53;  // V5.3
        std::uint16_t id = 5001;
        std::uint8_t requiredManagerVersion = 0;
    };

    SimUnit();

    void powerOff();
    void powerOn(bool communicationMode);
    Mode mode() const { return mode_; }
    int powerUps() const { return powerUps_; }

    // One byte arrived from the line at time `t` (already complete on the wire). Returns
    // the unit's answer when the byte completed a frame that has one.
    std::optional<UnitAnswer> receive(std::uint8_t byte, Clock::Duration t);

    std::array<std::uint8_t, 256> eeprom{};
    Identity identity;

private:
    std::optional<UnitAnswer> onFrame(std::uint8_t b0, std::uint8_t b1);
    std::optional<UnitAnswer> onCommand(std::uint8_t code);

    Mode mode_ = Mode::Operating;
    int powerUps_ = 0;
    std::vector<std::uint8_t> frame_;
    Clock::Duration lastByteAt_{0};
};

}  // namespace ombrel::sim
