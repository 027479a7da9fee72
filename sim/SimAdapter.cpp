#include "SimAdapter.h"

#include <algorithm>

namespace ombrel::sim {
namespace {

constexpr std::uint8_t kCbus2 = 0x04;
constexpr std::uint8_t kCbus3 = 0x08;
// The unit's line runs at this rate only; at any other the unit sees garbage.
constexpr unsigned kUnitBaud = 2400;

}  // namespace

SimAdapter::SimAdapter(const SimAdapterConfig& config, Clock& clock)
    : config_(config),
      clock_(clock),
      eeprom_(config.type, config.eepromWord43, config.eepromWord44, config.eeprom),
      levels_(config.initialCbusLevels & 0x0F) {
    if (config_.withUnit) {
        unit_ = std::make_unique<SimUnit>();
        if (levels_ & kCbus2)
            unit_->powerOn(levels_ & kCbus3);
        else
            unit_->powerOff();
    }
}

void SimAdapter::queueAnswerFaults(AnswerFault fault, int count) {
    for (int i = 0; i < count; ++i) faults_.push_back(fault);
}

void SimAdapter::pullOut() {
    plugged_ = false;
    pullOutAt_.reset();
    // The handle the program holds now refers to a device that is gone.
    if (openCount_ > closeCount_) handleLost_ = true;
    rx_.clear();
    hostBytesDone_.clear();
    if (unit_) unit_->powerOff();
    dropBytesInFlight();
}

void SimAdapter::dropBytesInFlight() {
    const Clock::Duration now = clock_.now();
    std::erase_if(rx_, [now](const LineByte& b) { return b.time > now; });
    std::erase_if(transcript_, [now](const WireByte& b) { return b.time > now; });
    std::erase_if(hostBytesDone_, [now](Clock::Duration d) { return d > now; });
    lineBusyUntil_ = std::min(lineBusyUntil_, now);
}

void SimAdapter::plugIn() {
    plugged_ = true;
    eeprom_.reload();
    powerUpPins();
}

bool SimAdapter::usable() {
    ++libraryCalls_;
    if (pullOutAt_ && libraryCalls_ >= *pullOutAt_) pullOut();
    return plugged_ && !failCalls_ && !handleLost_;
}

void SimAdapter::clearFaults() {
    faults_.clear();
    writeLimits_.clear();
    shortenWrites_ = false;
    failCalls_ = false;
    pullOutAt_.reset();
}

FtStatus SimAdapter::readEeprom(unsigned wordOffset, std::uint16_t& value) const {
    value = eeprom_.read(wordOffset);
    return FtStatus::Ok;
}

// After plugging in or a reset the chip starts with its configured pin levels, and the unit
// behind CBUS2 gets power (and CBUS3's level) from them.
void SimAdapter::powerUpPins() {
    levels_ = config_.initialCbusLevels & 0x0F;
    cbusBitbang_ = false;
    if (!unit_) return;
    if (levels_ & kCbus2)
        unit_->powerOn(levels_ & kCbus3);
    else
        unit_->powerOff();
}

void SimAdapter::resetChip() {
    eeprom_.reload();
    rx_.clear();
    dropBytesInFlight();
    powerUpPins();
}

std::vector<std::uint8_t> SimAdapter::bytesFrom(WireByte::From from) const {
    std::vector<std::uint8_t> bytes;
    for (const WireByte& w : transcript_)
        if (w.from == from) bytes.push_back(w.byte);
    return bytes;
}

Clock::Duration SimAdapter::byteTime() const {
    const unsigned baud = baud_ == 0 ? 9600 : baud_;
    // 10 bit times: start bit, 8 data bits, stop bit.
    return std::chrono::nanoseconds(10'000'000'000LL / baud);
}

Clock::Duration SimAdapter::putOnLine(Clock::Duration earliest, std::uint8_t byte,
                                      WireByte::From from) {
    const Clock::Duration start = std::max(earliest, lineBusyUntil_);
    const Clock::Duration done = start + byteTime();
    lineBusyUntil_ = done;
    rx_.push_back({done, byte, from});  // the line echoes what the host sends
    if (keepRecords_) transcript_.push_back({done, from, byte});
    return done;
}

unsigned SimAdapter::write(const std::uint8_t* data, unsigned n) {
    if (keepRecords_) writeSizes_.push_back(n);
    unsigned accepted = n;
    if (!writeLimits_.empty()) {
        if (writeLimits_.front()) accepted = std::min(n, *writeLimits_.front());
        writeLimits_.pop_front();
    }
    if (shortenWrites_ && accepted == n && n > 0) accepted = n - 1;
    const Clock::Duration now = clock_.now();
    std::erase_if(hostBytesDone_, [now](Clock::Duration d) { return d <= now; });
    for (unsigned i = 0; i < accepted; ++i) {
        const Clock::Duration done = putOnLine(now, data[i], WireByte::From::Host);
        hostBytesDone_.push_back(done);
        if (!unit_ || baud_ != kUnitBaud || !format8N1_) continue;
        const std::optional<UnitAnswer> a = unit_->receive(data[i], done);
        // A test's hook may pull the adapter out right at this frame: then nothing more of
        // it reaches the line, the unit's answer included.
        if (!plugged_) break;
        if (a) answer(*a, done);
    }
    return accepted;
}

void SimAdapter::answer(const UnitAnswer& a, Clock::Duration after) {
    UnitAnswer out = a;
    ++answers_;
    if (!faults_.empty()) {
        const AnswerFault f = faults_.front();
        faults_.pop_front();
        switch (f.kind) {
            case AnswerFault::Kind::NoAnswer:
                return;
            case AnswerFault::Kind::Short: {
                const std::size_t size = out.bytes.size();
                const std::size_t fewer = static_cast<std::size_t>(f.value < 0 ? -f.value : 0);
                const std::size_t kept =
                    f.value < 0 ? size - std::min(size, fewer) : static_cast<std::size_t>(f.value);
                out.bytes.resize(std::min(size, kept));
                break;
            }
            case AnswerFault::Kind::WrongChecksum:
                if (!out.bytes.empty())
                    out.bytes.back() = static_cast<std::uint8_t>(out.bytes.back() + 1);
                break;
            case AnswerFault::Kind::CorruptByte:
                if (f.value >= 0 && static_cast<std::size_t>(f.value) < out.bytes.size())
                    out.bytes[static_cast<std::size_t>(f.value)] ^= 0x55;
                break;
            case AnswerFault::Kind::Delay:
                out.delay += std::chrono::milliseconds(f.value);
                break;
            case AnswerFault::Kind::None:
                break;
        }
    }
    Clock::Duration t = after + out.delay;
    for (std::uint8_t b : out.bytes) t = putOnLine(t, b, WireByte::From::Unit);
}

unsigned SimAdapter::read(std::uint8_t* buffer, unsigned n) {
    const Clock::Duration now = clock_.now();
    const Clock::Duration deadline = now + std::chrono::milliseconds(readTimeoutMs_);
    unsigned available = 0;
    while (available < n && available < rx_.size() && rx_[available].time <= deadline) ++available;
    const Clock::Duration until =
        available == n && n > 0 ? std::max(now, rx_[available - 1].time) : deadline;
    clock_.sleepFor(until - clock_.now());
    for (unsigned i = 0; i < available; ++i) {
        buffer[i] = rx_.front().byte;
        rx_.pop_front();
    }
    return available;
}

void SimAdapter::purge(unsigned mask) {
    if (!(mask & kPurgeRx)) return;
    const Clock::Duration now = clock_.now();
    while (!rx_.empty() && rx_.front().time <= now) rx_.pop_front();
}

unsigned SimAdapter::rxQueued() const {
    const Clock::Duration now = clock_.now();
    return static_cast<unsigned>(
        std::count_if(rx_.begin(), rx_.end(), [now](const LineByte& e) { return e.time <= now; }));
}

unsigned SimAdapter::txQueued() const {
    if (txStuck_) return 1;
    const Clock::Duration now = clock_.now();
    return static_cast<unsigned>(std::count_if(hostBytesDone_.begin(), hostBytesDone_.end(),
                                               [now](Clock::Duration d) { return d > now; }));
}

std::uint8_t SimAdapter::pinRead(bool cbusBitbang) const {
    if (cbusBitbang || !config_.pinReadBeforeCbusBitbang) return levels_;
    return *config_.pinReadBeforeCbusBitbang;
}

void SimAdapter::setPins(std::uint8_t mask) {
    cbusBitbang_ = true;
    // A pin the EEPROM gives another function keeps doing that; bit-bang cannot move it.
    std::uint8_t drivable = 0;
    for (int k = 0; k < 4; ++k)
        if (eeprom_.cbusIo(k)) drivable = static_cast<std::uint8_t>(drivable | (1u << k));
    const std::uint8_t outputs = (mask >> 4) & drivable;
    const std::uint8_t before = levels_;
    levels_ = static_cast<std::uint8_t>((levels_ & ~outputs) | (mask & outputs)) & 0x0F;
    if (keepRecords_) pinChanges_.push_back({clock_.now(), mask, levels_});
    if (!unit_) return;
    const bool wasOn = before & kCbus2;
    const bool isOn = levels_ & kCbus2;
    if (wasOn && !isOn) {
        unit_->powerOff();
        dropBytesInFlight();
    }
    if (!wasOn && isOn) unit_->powerOn(levels_ & kCbus3);
}

}  // namespace ombrel::sim
