#pragma once

#include <array>
#include <cstdint>

#include "dongle/Exchange.h"
#include "dongle/PlatformServices.h"
#include "firmware/HexRegion.h"

namespace ombrel {

// The unit's bootloader protocol: a set-up byte answered by a fixed pair, the image in
// numbered 64-byte blocks each answered with one byte, and an end marker.
inline constexpr int kBlockSize = 64;
inline constexpr int kBlockFrameSize = kBlockSize + 3;  // number low, number high, data, sum
inline constexpr std::uint8_t kBootloaderHello = 0xB3;
inline constexpr std::uint8_t kBootloaderReady = 0xC4;
inline constexpr std::uint8_t kBlockAccepted = 0x00;
inline constexpr std::uint8_t kBlockFaulty = 0xFF;
inline constexpr std::array<std::uint8_t, 2> kEndMarker = {0xFF, 0xFF};
// A block the unit keeps calling faulty is not sent for ever: after this many 0xFF answers
// to the same block the run gives up and leaves the unit in update mode.
inline constexpr int kMaxFaultyAnswersPerBlock = 10;

using BlockFrame = std::array<std::uint8_t, kBlockFrameSize>;

// Blocks from block 0 up to the one holding the region's highest written address.
int BlockCount(const HexRegion& program);
// The frame of block `block`: its number (low byte first), the 64 image bytes of the
// addresses 64*block onwards, their 8-bit sum. Addresses the region does not hold are sent
// as 0xFF, the erased state of the unit's flash.
BlockFrame MakeBlockFrame(const HexRegion& program, int block);

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    bool operator==(const Rgb&) const = default;
};

inline constexpr Rgb kBarRunning{0xFF, 0x00, 0x00};
inline constexpr Rgb kBarIdle{0x00, 0x00, 0xFF};
inline constexpr Rgb kEvenBlockWarning{0xFF, 0xFF, 0x00};
inline constexpr Rgb kOddBlockWarning{0x00, 0xFF, 0x00};

// What the window shows of a programming run. The run decides what is shown and when; the
// window only puts it on its controls (the program's main window, or a recorder in tests).
class FlashView {
public:
    virtual ~FlashView() = default;
    // The progress bar appears with this maximum and bar colour.
    virtual void ShowProgress(int maximum, Rgb bar) = 0;
    virtual void SetProgress(int position) = 0;
    // Background of the "do not disconnect" warning; it changes from block to block.
    virtual void SetWarningBackground(Rgb colour) = 0;
    // The port selector and the adapter group back to their normal colours.
    virtual void RestoreAdapterColours() = 0;
    // The progress bar disappears and takes this bar colour for its next use.
    virtual void HideProgress(Rgb bar) = 0;
};

enum class FlashOutcome {
    Programmed,  // every block accepted at the first try
    Failed,      // every block written in the end, but some only after a 0xFF answer
    Aborted,     // set-up failed, an unknown or missing block answer, or too many 0xFF
};

// What a programming run works with: the line and log, the desktop (beeps, one repaint per
// block) and the window's display of the run.
struct FlashTools {
    Link link;
    PlatformServices& platform;
    FlashView& view;
};

// Writes the image into a unit whose bootloader waits on `handle` (open at 2400 baud; the
// caller keeps the window locked). Every exchange is traced into the log; the outcome ends
// up there too: after a completed run the log holds only the result text, after an abort
// it ends with the reason. The handle is neither opened nor closed here. No waits of its
// own: the pace is the line's and the unit's.
FlashOutcome FlashImage(const FlashTools& tools, FtHandle handle, const HexRegion& program);

}  // namespace ombrel
