#include "SimUnit.h"

#include "SimBootloader.h"

#include <algorithm>

namespace ombrel::sim {
namespace {

// Bytes of one frame follow each other within a few ms; a longer pause starts a new frame,
// as the unit's receive routine does after a garbled frame.
constexpr Clock::Duration kFrameGap = std::chrono::milliseconds(200);

std::uint8_t sum8(const std::vector<std::uint8_t>& bytes) {
    unsigned s = 0;
    for (std::uint8_t b : bytes) s += b;
    return static_cast<std::uint8_t>(s);
}

}  // namespace

SimUnit::~SimUnit() = default;

SimUnit::SimUnit() : bootloader(std::make_unique<SimBootloader>()) {
    // A never-calibrated unit: references, date and counters read as erased EEPROM.
    eeprom.fill(0xFF);
    for (int i = 0; i < 16; ++i) eeprom[static_cast<std::size_t>(i)] = 0;
}

void SimUnit::powerOff() {
    mode_ = Mode::Off;
    frame_.clear();
}

void SimUnit::powerOn(bool communicationMode) {
    mode_ = communicationMode ? Mode::Communication : Mode::Operating;
    frame_.clear();
    ++powerUps_;
}

std::optional<UnitAnswer> SimUnit::receive(std::uint8_t byte, Clock::Duration t) {
    if (mode_ == Mode::Update) return bootloader->receive(*this, byte, t);
    if (mode_ != Mode::Communication) return std::nullopt;
    if (!frame_.empty() && t - lastByteAt_ > kFrameGap) frame_.clear();
    lastByteAt_ = t;
    frame_.push_back(byte);
    if (frame_.size() < 3) return std::nullopt;
    const std::uint8_t b0 = frame_[0];
    const std::uint8_t b1 = frame_[1];
    const std::uint8_t check = frame_[2];
    if (static_cast<std::uint8_t>(b0 + b1) != check) {
        // Out of step: drop the oldest byte and try to find the frame start again.
        frame_.erase(frame_.begin());
        return std::nullopt;
    }
    frame_.clear();
    return onFrame(b0, b1);
}

std::optional<UnitAnswer> SimUnit::onFrame(std::uint8_t b0, std::uint8_t b1) {
    if (b1 <= 0xFD) {
        eeprom[b1] = b0;
        return std::nullopt;
    }
    if (b1 == 0xFE) return UnitAnswer{{eeprom[b0], eeprom[b0]}};
    return onCommand(b0);
}

std::vector<std::uint8_t> SimUnit::identityAnswer() const {
    std::vector<std::uint8_t> a{identity.firmwareVersion,
                                static_cast<std::uint8_t>(identity.id >> 8),
                                static_cast<std::uint8_t>(identity.id & 0xFF),
                                identity.requiredManagerVersion};
    a.push_back(sum8(a));
    return a;
}

std::uint16_t SimUnit::liveLevel() const {
    return pressed_ ? sensor.pressedLevel : sensor.restingLevel;
}

std::uint8_t SimUnit::statusByte() const {
    std::uint8_t status = 0;
    if (pressed_) status |= 0x20 | 0x40;  // button actuated, output on
    // The LEDs light as the state rows "Taster Ein"/"Taster Aus" of the settings say.
    const int row = pressed_ ? 0 : 1;
    for (int led = 0; led < 3; ++led) {
        if ((eeprom[static_cast<std::size_t>(3 + led)] >> row) & 1)
            status |= static_cast<std::uint8_t>(0x04 << led);
    }
    return status;
}

std::vector<std::uint8_t> SimUnit::readoutAnswer() {
    auto put16 = [](std::vector<std::uint8_t>& a, unsigned v) {
        a.push_back(static_cast<std::uint8_t>(v >> 8));
        a.push_back(static_cast<std::uint8_t>(v & 0xFF));
    };
    std::vector<std::uint8_t> a(eeprom.begin(), eeprom.begin() + 16);
    for (std::uint16_t r : sensor.references) put16(a, r);
    put16(a, sensor.counter >> 16);
    put16(a, sensor.counter & 0xFFFF);
    // A small deterministic wobble, as a real sensor never reads the same twice.
    noise_ = noise_ * 1103515245u + 12345u;
    const int wobble = sensor.jitter > 0
                           ? static_cast<int>((noise_ >> 16) % (2 * sensor.jitter + 1)) - sensor.jitter
                           : 0;
    const std::size_t k = std::min<std::size_t>(eeprom[15], 2);
    const unsigned ref = sensor.references[k] == 0xFFFF ? sensor.restingLevel : sensor.references[k];
    put16(a, sensor.T);
    put16(a, static_cast<unsigned>(liveLevel() + wobble));
    put16(a, sensor.temperature);
    put16(a, ref * eeprom[6] / 200);  // switch-on level: On in half-percent of the reference
    put16(a, ref * eeprom[7] / 200);  // switch-off level
    a.push_back(statusByte());
    const std::vector<std::uint8_t> id = identityAnswer();
    a.insert(a.end(), id.begin(), id.end() - 1);
    a.push_back(sum8(a));
    return a;
}

std::optional<UnitAnswer> SimUnit::onCommand(std::uint8_t code) {
    switch (code) {
        case 0xF0:  // handshake after power-up
        case 0x02:  // version assignment
            return UnitAnswer{identityAnswer()};
        case 0xFE:  // read-out of settings and live values
            return UnitAnswer{readoutAnswer()};
        case 0xFA:  // switch into update mode: the bootloader takes over the line
            mode_ = Mode::Update;
            return bootloader->enter(*this);
        default:
            return std::nullopt;
    }
}

}  // namespace ombrel::sim
