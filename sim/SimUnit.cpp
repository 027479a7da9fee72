#include "SimUnit.h"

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

SimUnit::SimUnit() {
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

std::optional<UnitAnswer> SimUnit::onCommand(std::uint8_t code) {
    switch (code) {
        case 0xF0: {  // handshake: who are you
            std::vector<std::uint8_t> a{identity.firmwareVersion,
                                        static_cast<std::uint8_t>(identity.id >> 8),
                                        static_cast<std::uint8_t>(identity.id & 0xFF),
                                        identity.requiredManagerVersion};
            a.push_back(sum8(a));
            return UnitAnswer{a};
        }
        default:
            return std::nullopt;
    }
}

}  // namespace ombrel::sim
