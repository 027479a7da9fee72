#include "SimUnit.h"

#include <algorithm>
#include <chrono>

#include "SimBootloader.h"

namespace ombrel::sim {
namespace {

using std::chrono::milliseconds;

// Bytes of one frame follow each other within a few ms; a longer pause starts a new frame,
// as the unit's receive routine does after a garbled frame.
constexpr Clock::Duration kFrameGap = milliseconds(200);

constexpr std::uint8_t kCalibrateCommand = 0xFC;
constexpr std::size_t kOutputByte = 0;
constexpr std::size_t kDynTimeHigh = 1;
constexpr std::size_t kDynTimeLow = 2;
constexpr std::size_t kReactionByte = 15;
constexpr std::uint8_t kFunctionMask = 0x03;
constexpr std::uint8_t kNormallyClosed = 0x80;
enum Function : std::uint8_t { kStatic = 0, kDynamic = 1 };  // 2 and 3: flip-flop

constexpr std::uint8_t kStatusButton = 0x20;
constexpr std::uint8_t kStatusOutput = 0x40;
// Rows of the LED settings that the simulated unit lights by.
constexpr int kRowButtonOn = 0;
constexpr int kRowButtonOff = 1;
constexpr int kRowOutputOn = 2;
constexpr int kRowOutputOff = 3;

std::uint8_t sum8(const std::vector<std::uint8_t>& bytes) {
    unsigned s = 0;
    for (std::uint8_t b : bytes) s += b;
    return static_cast<std::uint8_t>(s);
}

void put16(std::vector<std::uint8_t>& a, unsigned v) {
    a.push_back(static_cast<std::uint8_t>(v >> 8));
    a.push_back(static_cast<std::uint8_t>(v & 0xFF));
}

}  // namespace

SimUnit::~SimUnit() = default;

SimUnit::SimUnit() : bootloader(std::make_unique<SimBootloader>()) {
    // A never-calibrated, never-updated unit: references, date and the update count read
    // as erased EEPROM; the settings and the calibration count start at 0.
    eeprom.fill(0xFF);
    for (std::size_t i = 0; i < 16; ++i) eeprom[i] = 0;
    eeprom[kCalibrationCountAddress] = 0;
}

void SimUnit::powerOff() {
    mode_ = Mode::Off;
    frame_.clear();
    // The output state does not survive the power: a held button is recognised anew.
    actuated_ = false;
    lastActuationAt_.reset();
    flipFlopOn_ = false;
}

void SimUnit::powerOn(bool communicationMode) {
    mode_ = communicationMode ? Mode::Communication : Mode::Operating;
    frame_.clear();
    ++powerUps_;
    if (pressed_) pressedAt_ = std::max(pressedAt_, currentTime());
}

Clock::Duration SimUnit::currentTime() const {
    return clock_ ? std::max(clock_->now(), now_) : now_;
}

Clock::Duration SimUnit::reactionTime() const {
    switch (eeprom[kReactionByte]) {
        case 0:
            return milliseconds(50);
        case 1:
            return milliseconds(100);
        default:
            return milliseconds(200);
    }
}

void SimUnit::advanceTo(Clock::Duration t) {
    now_ = std::max(now_, t);
    if (mode_ == Mode::Off || !pressed_ || actuated_) return;
    const Clock::Duration recognisedAt = pressedAt_ + reactionTime();
    if (now_ < recognisedAt) return;
    actuated_ = true;
    lastActuationAt_ = recognisedAt;
    if ((eeprom[kOutputByte] & kFunctionMask) > kDynamic) flipFlopOn_ = !flipFlopOn_;
}

void SimUnit::press() {
    press(currentTime());
}
void SimUnit::release() {
    release(currentTime());
}

void SimUnit::press(Clock::Duration at) {
    advanceTo(at);
    if (pressed_) return;
    pressed_ = true;
    pressedAt_ = now_;
    advanceTo(now_);
}

void SimUnit::release(Clock::Duration at) {
    advanceTo(at);
    pressed_ = false;
    actuated_ = false;
}

bool SimUnit::outputAt(Clock::Duration t) {
    advanceTo(t);
    const std::uint8_t output = eeprom[kOutputByte];
    const std::uint8_t function = output & kFunctionMask;
    if (function > kDynamic) return flipFlopOn_;  // the output logic does not apply here
    bool active = actuated_;
    if (function == kDynamic) {
        const auto pulse = milliseconds(eeprom[kDynTimeHigh] << 8 | eeprom[kDynTimeLow]);
        active = lastActuationAt_ && now_ < *lastActuationAt_ + pulse;
    }
    return (output & kNormallyClosed) ? !active : active;
}

std::uint8_t SimUnit::statusAt(Clock::Duration t) {
    const bool out = outputAt(t);
    std::uint8_t status = 0;
    if (actuated_) status |= kStatusButton;
    if (out) status |= kStatusOutput;
    // Each LED lights when its colour is set for the button's or the output's state row.
    const int buttonRow = actuated_ ? kRowButtonOn : kRowButtonOff;
    const int outputRow = out ? kRowOutputOn : kRowOutputOff;
    for (int led = 0; led < 3; ++led) {
        const std::uint8_t rows = eeprom[static_cast<std::size_t>(3 + led)];
        if (((rows >> buttonRow) & 1) || ((rows >> outputRow) & 1))
            status |= static_cast<std::uint8_t>(0x04 << led);
    }
    return status;
}

bool SimUnit::actuated() {
    advanceTo(currentTime());
    return actuated_;
}

bool SimUnit::outputOn() {
    return outputAt(currentTime());
}

std::uint8_t SimUnit::statusByte() {
    return statusAt(currentTime());
}

std::optional<UnitAnswer> SimUnit::receive(std::uint8_t byte, Clock::Duration t) {
    advanceTo(t);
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
    std::optional<UnitAnswer> answer = onFrame(b0, b1);
    if (afterFrame) afterFrame(b0, b1);
    return answer;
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
    std::vector<std::uint8_t> a{
        identity.firmwareVersion, static_cast<std::uint8_t>(identity.id >> 8),
        static_cast<std::uint8_t>(identity.id & 0xFF), identity.requiredManagerVersion};
    a.push_back(sum8(a));
    return a;
}

std::uint16_t SimUnit::liveLevel() const {
    return pressed_ ? sensor.pressedLevel : sensor.restingLevel;
}

std::uint16_t SimUnit::measure() {
    // A small deterministic wobble, as a real sensor never reads the same twice.
    noise_ = noise_ * 1103515245u + 12345u;
    const int wobble =
        sensor.jitter > 0
            ? static_cast<int>((noise_ >> 16) % (2 * sensor.jitter + 1)) - sensor.jitter
            : 0;
    return static_cast<std::uint16_t>(std::clamp(liveLevel() + wobble, 0, 0xFFFF));
}

std::vector<std::uint8_t> SimUnit::readoutAnswer() {
    std::vector<std::uint8_t> a(eeprom.begin(), eeprom.begin() + 16);
    for (std::uint16_t r : sensor.references) put16(a, r);
    put16(a, sensor.counter >> 16);
    put16(a, sensor.counter & 0xFFFF);
    const std::size_t k = std::min<std::size_t>(eeprom[kReactionByte], 2);
    const unsigned ref =
        sensor.references[k] == 0xFFFF ? sensor.restingLevel : sensor.references[k];
    put16(a, sensor.T);
    put16(a, measure());
    put16(a, sensor.temperature);
    put16(a, ref * eeprom[6] / 200);  // switch-on level: On in half-percent of the reference
    put16(a, ref * eeprom[7] / 200);  // switch-off level
    a.push_back(statusAt(now_));
    const std::vector<std::uint8_t> id = identityAnswer();
    a.insert(a.end(), id.begin(), id.end() - 1);
    a.push_back(sum8(a));
    return a;
}

std::vector<std::uint8_t> SimUnit::calibrateAnswer() {
    // The level of this moment becomes the reference of the current reaction speed; a
    // speed above 2 is taken as the slowest, as the read-out reports it.
    const std::size_t k = std::min<std::size_t>(eeprom[kReactionByte], 2);
    const std::uint16_t level = measure();
    sensor.references[k] = level;
    // One count per calibration run, which ends with the fast speed.
    if (k == 0) countUp(kCalibrationCountAddress);
    std::vector<std::uint8_t> a;
    put16(a, level);
    a.push_back(sum8(a));
    return a;
}

void SimUnit::countUp(std::uint8_t address) {
    if (eeprom[address] < 0xFF) ++eeprom[address];
}

void SimUnit::countUpdate() {
    // Erased (0xFF) means no update yet; the count stops at 0xFE, short of looking erased.
    std::uint8_t& updates = eeprom[kUpdateCountAddress];
    if (updates == 0xFF)
        updates = 1;
    else if (updates < 0xFE)
        ++updates;
}

std::optional<UnitAnswer> SimUnit::onCommand(std::uint8_t code) {
    switch (code) {
        case 0xF0:  // handshake after power-up
        case 0x02:  // version assignment
            return UnitAnswer{identityAnswer()};
        case 0xFE:  // read-out of settings and live values
            return UnitAnswer{readoutAnswer()};
        case kCalibrateCommand:  // take the reference of the current reaction speed
            return UnitAnswer{calibrateAnswer()};
        case 0xFA:  // switch into update mode: the bootloader takes over the line
            mode_ = Mode::Update;
            return bootloader->enter(*this);
        default:
            return std::nullopt;
    }
}

}  // namespace ombrel::sim
