#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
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
//
// Its button: a finger presses and releases it; the unit recognises a press once it has
// lasted the reaction time of its `Reaction` setting (50, 100 or 200 ms) and a release at
// once. The output follows the settings in EEPROM byte 0 (bits 0-1 function: static while
// actuated, a pulse of `DynTime` ms (bytes 1-2) at each actuation, or flip-flop toggling at
// each actuation; bit 7 inverts static and dynamic outputs, "NC"). Everything that depends
// on time is judged at the time of the frame that asks (as given to `receive`) or, for the
// finger, at the time given or the attached clock's.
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

    // EEPROM addresses the unit itself keeps.
    static constexpr std::uint8_t kCalibrationCountAddress = 0xFE;
    static constexpr std::uint8_t kUpdateCountAddress = 0xFF;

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

    // Where a press or release without a time stamp takes its time from. Without a clock
    // it is the time of the last byte the unit received.
    void attachClock(const Clock* clock) { clock_ = clock; }
    // The button, as a finger on it would actuate it.
    void press();
    void release();
    void press(Clock::Duration at);
    void release(Clock::Duration at);
    bool pressed() const { return pressed_; }
    // The unit's view at the current time (attached clock or last byte).
    bool actuated();
    bool outputOn();
    std::uint8_t statusByte();
    // The live level the next read-out reports (before jitter).
    std::uint16_t liveLevel() const;
    // The reaction time of the current `Reaction` setting.
    Clock::Duration reactionTime() const;
    std::vector<std::uint8_t> readoutAnswer();

    // A finished firmware update counts itself at address 0xFF, as a calibration does at
    // 0xFE. An erased cell (0xFF, a unit never updated) becomes 1; the update count stops
    // at 0xFE, the calibration count at 0xFF.
    void countUpdate();

    // Called after every good frame the unit took, once it has acted on it: lets a test
    // change the unit at an exact point of an exchange.
    std::function<void(std::uint8_t b0, std::uint8_t b1)> afterFrame;

    std::array<std::uint8_t, 256> eeprom{};
    Identity identity;
    Sensor sensor;
    std::unique_ptr<SimBootloader> bootloader;

private:
    std::optional<UnitAnswer> onFrame(std::uint8_t b0, std::uint8_t b1);
    std::optional<UnitAnswer> onCommand(std::uint8_t code);

    std::vector<std::uint8_t> identityAnswer() const;
    std::vector<std::uint8_t> calibrateAnswer();
    // The live level as one measurement: the level with a little sensor noise.
    std::uint16_t measure();
    Clock::Duration currentTime() const;
    // Moves the button's recognition forward to time `t`.
    void advanceTo(Clock::Duration t);
    std::uint8_t statusAt(Clock::Duration t);
    bool outputAt(Clock::Duration t);
    void countUp(std::uint8_t address);

    Mode mode_ = Mode::Operating;
    const Clock* clock_ = nullptr;
    Clock::Duration now_{0};  // the latest time the unit has seen
    bool pressed_ = false;
    Clock::Duration pressedAt_{0};
    bool actuated_ = false;
    std::optional<Clock::Duration> lastActuationAt_;
    bool flipFlopOn_ = false;
    std::uint32_t noise_ = 0x2545F491;
    int powerUps_ = 0;
    std::vector<std::uint8_t> frame_;
    Clock::Duration lastByteAt_{0};
};

}  // namespace ombrel::sim
