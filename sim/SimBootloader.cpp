#include "SimBootloader.h"

#include <algorithm>

namespace ombrel::sim {
namespace {

// The bytes of one frame follow each other without a pause; after a longer one the
// bootloader starts a new frame, so a frame cut short does not shift every later one.
constexpr Clock::Duration kFrameGap = std::chrono::milliseconds(200);
constexpr std::uint8_t kHello = 0xB3;
constexpr std::uint8_t kAccepted = 0x00;
constexpr std::uint8_t kFaulty = 0xFF;

}  // namespace

SimBootloader::SimBootloader() : flash_(kFlashSize, 0xFF) {}

UnitAnswer SimBootloader::enter(SimUnit&) {
    state_ = State::WaitingForHello;
    frame_.clear();
    return UnitAnswer{{0x00}};
}

bool SimBootloader::setFlash(const std::vector<std::uint8_t>& bytes) {
    if (bytes.size() != kFlashSize) return false;
    flash_ = bytes;
    return true;
}

void SimBootloader::scriptBlockAnswer(int block, std::optional<std::uint8_t> answer, int times) {
    for (int i = 0; i < times; ++i) scripted_[block].push_back(answer);
}

std::optional<UnitAnswer> SimBootloader::receive(SimUnit& unit, std::uint8_t byte,
                                                 Clock::Duration t) {
    if (state_ == State::WaitingForHello) {
        if (byte != kHello) return std::nullopt;
        state_ = State::Blocks;
        frame_.clear();
        if (!helloAnswer) return std::nullopt;
        return UnitAnswer{{*helloAnswer}, helloDelay};
    }
    if (!frame_.empty() && t - lastByteAt_ > kFrameGap) frame_.clear();
    lastByteAt_ = t;
    frame_.push_back(byte);
    if (frame_.size() == 2 && frame_[0] == 0xFF && frame_[1] == 0xFF) return onEndMarker(unit);
    if (frame_.size() < kFrameSize) return std::nullopt;
    return onFrame();
}

std::optional<UnitAnswer> SimBootloader::onFrame() {
    const int block = frame_[0] | (frame_[1] << 8);
    ++framesPerBlock_[block];
    unsigned sum = 0;
    for (std::size_t i = 0; i + 1 < frame_.size(); ++i) sum += frame_[i];
    const bool intact = static_cast<std::uint8_t>(sum) == frame_.back();
    std::vector<std::uint8_t> data(frame_.begin() + 2, frame_.end() - 1);
    frame_.clear();

    if (auto it = scripted_.find(block); it != scripted_.end() && !it->second.empty()) {
        const std::optional<std::uint8_t> answer = it->second.front();
        it->second.pop_front();
        if (!answer) return std::nullopt;
        return UnitAnswer{{*answer}, blockWriteTime};
    }
    if (!intact || block >= kBlocks) return UnitAnswer{{kFaulty}, blockWriteTime};
    std::copy(data.begin(), data.end(), flash_.begin() + std::ptrdiff_t{block} * kBlockSize);
    ++blocksWritten_;
    return UnitAnswer{{kAccepted}, blockWriteTime};
}

std::optional<UnitAnswer> SimBootloader::onEndMarker(SimUnit& unit) {
    frame_.clear();
    ++endMarkers_;
    unit.countUpdate();
    state_ = State::WaitingForHello;
    unit.setMode(SimUnit::Mode::Operating);
    return std::nullopt;
}

}  // namespace ombrel::sim
