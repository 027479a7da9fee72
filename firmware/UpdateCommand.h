#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "firmware/Bootloader.h"
#include "firmware/Hex2Bin.h"
#include "firmware/HexRegion.h"

namespace ombrel {

// The unit's address space as the update sees it: the program region that is flashed, and
// above it the region the bootloader keeps for itself, read from the file but never sent.
inline constexpr std::uint32_t kImageEnd = 0x4000;
inline constexpr std::uint32_t kRegionSplit = 0x3A00;
inline constexpr unsigned kUpdateBaud = 2400;

// The command that switches the unit from normal work into its bootloader.
inline constexpr std::uint8_t kUpdateModeCommand = 0xFA;

// Sends the update-mode command, skips its echo and reads the unit's one-byte answer, whose
// value means nothing. False only when that read fails in the adapter library; a unit that
// stays silent counts as switched.
bool SwitchToUpdateMode(AdapterLayer& adapters, FtHandle handle);

// The two regions of the memory image, in the order hex2bin tries them.
struct UpdateImage {
    enum Region { kProgram = 0, kUpper = 1 };
    std::array<HexRegion, 2> regions;

    UpdateImage();
    ~UpdateImage();
    UpdateImage(const UpdateImage&) = delete;
    UpdateImage& operator=(const UpdateImage&) = delete;

    const HexRegion& program() const { return regions[kProgram]; }
};

enum class ImageRead {
    Ok,
    CannotOpen,     // no such file, or not readable
    NotHex,         // the reader stopped at a bad line
    NoProgramData,  // a valid file, but nothing of it falls into the program region
};

// What reading a HEX file for the update gave, without sending anything.
struct ImageSummary {
    ImageRead read = ImageRead::CannotOpen;
    // With `read` Ok: the highest program address the file wrote, and the blocks the update
    // sends for it (block 0 up to the one holding that address). Zero otherwise.
    std::uint32_t highestAddress = 0;
    int blocks = 0;
    // Data records the reader passed over; on NotHex those before the bad line. Records of the
    // upper region are read, not dropped, even though the update never sends them.
    HexDropCounts dropped;
    std::string hexError;  // the reader's message on NotHex
};

// Reads a HEX file into `image`, which holds both regions erased (0xFF) beforehand, and
// sums up what the update would make of it.
ImageSummary SummariseUpdateImage(const std::string& fileName, UpdateImage& image);

// The same reading, for the update itself.
ImageRead ReadUpdateImage(const std::string& fileName, UpdateImage& image);

// The whole program region as the unit's flash holds it after the update has written
// `image`: kRegionSplit bytes, the blocks the update sends and erased bytes (0xFF) above them.
std::vector<std::uint8_t> ProgramImageBytes(const UpdateImage& image);

enum class FlashFileOutcome {
    Programmed,
    Failed,
    Aborted,
    NoImage,    // the file gave no image to send; the log says why
    NoAdapter,  // the run's own handle could not be opened; no run, no message
};

// The update's second half, once the unit is in update mode and the window's own adapter
// handle is closed: reads the file and, when it holds a program, flashes it on an adapter
// handle of its own (opened with `portId` and closed again at the end). Without a program
// to send, the log says why and that the unit is still in update mode.
FlashFileOutcome FlashFile(const FlashTools& tools, std::uint32_t portId,
                           const std::string& fileName);

}  // namespace ombrel
