#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <vector>

#include "SimUnit.h"

namespace ombrel::sim {

// The unit's bootloader in update mode. It answers the switch into update mode with one
// byte, then waits for the set-up byte 0xB3 and answers 0xC4. After that it takes 67-byte
// block frames (block number low and high byte, 64 bytes, their 8-bit sum), writes a block
// whose check byte is right into its flash and answers 0x00, and answers 0xFF otherwise.
// The end marker 0xFF 0xFF in place of a block number ends update mode; the unit then counts
// the update in its EEPROM at 0xFF and goes back to normal work.
class SimBootloader {
public:
    static constexpr int kBlockSize = 64;
    static constexpr int kFrameSize = kBlockSize + 3;
    // The program region the bootloader may write: 232 blocks from address 0. Above it lies
    // the bootloader itself, which no block may overwrite.
    static constexpr int kBlocks = 232;
    static constexpr std::size_t kFlashSize = std::size_t{kBlocks} * kBlockSize;

    enum class State { WaitingForHello, Blocks };

    SimBootloader();

    // The unit was told to switch into update mode; its one-byte answer.
    UnitAnswer enter(SimUnit& unit);
    // One byte from the line while in update mode.
    std::optional<UnitAnswer> receive(SimUnit& unit, std::uint8_t byte, Clock::Duration t);

    // --- For tests ---
    // The next `times` frames of `block` get `answer` instead of their due answer, and are
    // not written. No value: the unit stays silent.
    void scriptBlockAnswer(int block, std::optional<std::uint8_t> answer, int times = 1);
    // The answer to the set-up byte (0xC4); no value: silence.
    std::optional<std::uint8_t> helloAnswer = 0xC4;
    // How long the unit takes to answer: the set-up byte, and writing one block into flash.
    Clock::Duration helloDelay = std::chrono::milliseconds(1);
    Clock::Duration blockWriteTime = std::chrono::milliseconds(20);

    State state() const { return state_; }
    // The flash of the program region; erased (0xFF) where no block was written.
    const std::vector<std::uint8_t>& flash() const { return flash_; }
    // Puts a whole program region into the flash, as a unit that was updated before would
    // have it. False, and the flash unchanged, unless `bytes` has kFlashSize bytes.
    bool setFlash(const std::vector<std::uint8_t>& bytes);
    // Frames received per block number, written or not.
    const std::map<int, int>& framesPerBlock() const { return framesPerBlock_; }
    int blocksWritten() const { return blocksWritten_; }
    int endMarkers() const { return endMarkers_; }

private:
    std::optional<UnitAnswer> onFrame();
    std::optional<UnitAnswer> onEndMarker(SimUnit& unit);

    State state_ = State::WaitingForHello;
    std::vector<std::uint8_t> frame_;
    Clock::Duration lastByteAt_{0};
    std::vector<std::uint8_t> flash_;
    std::map<int, std::deque<std::optional<std::uint8_t>>> scripted_;
    std::map<int, int> framesPerBlock_;
    int blocksWritten_ = 0;
    int endMarkers_ = 0;
};

}  // namespace ombrel::sim
