#pragma once

#include <array>
#include <memory>
#include <cstdint>
#include <optional>
#include <vector>

#include "dongle/Clock.h"

namespace ombrel::sim {

class SimBootloader;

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
    enum class Mode { Off, Operating, Communication, Update };

    struct Identity {
        std::uint8_t firmwareVersion = 53;  // V5.3
        std::uint16_t id = 5001;
        std::uint8_t requiredManagerVersion = 53;
    };

    // What the unit measures: its calibrated references (0xFFFF = never calibrated), the
    // level of the untouched button and how deep a press pulls it down.
    struct Sensor {
        std::array<std::uint16_t, 3> references{0xFFFF, 0xFFFF, 0xFFFF};
        std::uint16_t restingLevel = 16000;
        std::uint16_t pressedLevel = 14800;
        int jitter = 6;  // the live level moves by up to this much from read to read
        std::uint16_t T = 1234;
        std::uint16_t temperature = 25;
        std::uint32_t counter = 0;
    };

    SimUnit();
    ~SimUnit();

    void powerOff();
    void powerOn(bool communicationMode);
    Mode mode() const { return mode_; }
    void setMode(Mode mode) { mode_ = mode; }
    int powerUps() const { return powerUps_; }

    // One byte arrived from the line at time `t` (already complete on the wire). Returns
    // the unit's answer when the byte completed a frame that has one.
    std::optional<UnitAnswer> receive(std::uint8_t byte, Clock::Duration t);

    // The button, as a finger on it would actuate it.
    void press() { pressed_ = true; }
    void release() { pressed_ = false; }
    bool pressed() const { return pressed_; }
    // The live level the next read-out reports (before jitter).
    std::uint16_t liveLevel() const;
    std::uint8_t statusByte() const;
    std::vector<std::uint8_t> readoutAnswer();

    std::array<std::uint8_t, 256> eeprom{};
    Identity identity;
    Sensor sensor;
    std::unique_ptr<SimBootloader> bootloader;

private:
    std::optional<UnitAnswer> onFrame(std::uint8_t b0, std::uint8_t b1);
    std::optional<UnitAnswer> onCommand(std::uint8_t code);

    std::vector<std::uint8_t> identityAnswer() const;

    Mode mode_ = Mode::Operating;
    bool pressed_ = false;
    std::uint32_t noise_ = 0x2545F491;
    int powerUps_ = 0;
    std::vector<std::uint8_t> frame_;
    Clock::Duration lastByteAt_{0};
};

}  // namespace ombrel::sim
