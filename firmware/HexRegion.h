#pragma once

#include <cstdint>
#include <vector>

namespace ombrel {

// One fixed memory region of a firmware image, filled from a HEX file by hex2bin. The caller
// owns the record; the record owns its buffer.
struct HexRegion {
    std::uint32_t start = 0;    // first address of the region
    std::uint32_t end = 0;      // last address of the region, inclusive
    std::uint32_t lowest = 0;   // lowest address written so far (InitRegion: end)
    std::uint32_t highest = 0;  // highest address written so far, inclusive (InitRegion: start)
    std::uint32_t mask = 0;     // a record's address is ANDed with it before the region test
    // end - start + 1 bytes; byte k holds address start + k. Empty while the region is not set
    // up, and such a region takes no record.
    std::vector<std::uint8_t> buffer;

    bool HasBuffer() const {
        return end >= start && buffer.size() == std::uint64_t{end} - start + 1;
    }
};

// Sets start, end and mask, puts lowest at end and highest at start (an untouched region) and
// gives the region end - start + 1 bytes of `fill`. Returns 0, or -1 when the buffer cannot be
// had (also for end < start); the buffer is then left empty.
int InitRegion(std::uint32_t start, std::uint32_t end, std::uint32_t mask, std::uint8_t fill,
               HexRegion& region);

// Releases the buffer and sets every field to zero. Returns 0.
int FreeRegion(HexRegion& region);

}  // namespace ombrel
