/*
 * Sets up and releases the HexRegion records that hex2bin fills: InitRegion gives a region its
 * bounds and a filled buffer, and FreeRegion returns it to all zeros.
 */
#include "HexRegion.h"

#include <new>
#include <stdexcept>

namespace ombrel {

int InitRegion(std::uint32_t start, std::uint32_t end, std::uint32_t mask, std::uint8_t fill,
               HexRegion& region) {
    region.start = start;
    region.end = end;
    region.mask = mask;
    region.lowest = end;
    region.highest = start;
    // Emptied before the bounds check, so every -1 return leaves no buffer behind.
    std::vector<std::uint8_t>().swap(region.buffer);
    if (end < start) return -1;
    try {
        // Sized in 64 bits: start 0 and end 0xFFFFFFFF give 2^32 bytes, which 32-bit arithmetic
        // would wrap to 0.
        region.buffer.assign(static_cast<std::size_t>(std::uint64_t{end} - start + 1), fill);
    } catch (const std::bad_alloc&) {
        std::vector<std::uint8_t>().swap(region.buffer);
        return -1;
    } catch (const std::length_error&) {
        std::vector<std::uint8_t>().swap(region.buffer);
        return -1;
    }
    return 0;
}

int FreeRegion(HexRegion& region) {
    region = HexRegion{};
    return 0;
}

}  // namespace ombrel
