#include "PortId.h"

namespace ombrel {
namespace {

std::uint32_t swapBytesOfWord(std::uint32_t w) {
    return (w << 8) | (w >> 8);
}

// Source bit i goes to kBitTarget[i]; applied to each of the four bytes in place.
constexpr int kBitTarget[8] = {1, 6, 0, 7, 3, 4, 2, 5};

std::uint32_t shuffleBitsInEachByte(std::uint32_t v) {
    std::uint32_t out = 0;
    for (int byte = 0; byte < 4; ++byte) {
        const std::uint32_t in = (v >> (8 * byte)) & 0xFFu;
        std::uint32_t shuffled = 0;
        for (int bit = 0; bit < 8; ++bit) {
            if (in & (1u << bit)) shuffled |= 1u << kBitTarget[bit];
        }
        out |= shuffled << (8 * byte);
    }
    return out;
}

}  // namespace

std::uint32_t PortIdFromEepromWords(std::uint16_t word43, std::uint16_t word44) {
    const std::uint32_t a = swapBytesOfWord(word43);
    const std::uint32_t b = swapBytesOfWord(word44);
    const std::uint32_t v = (a << 16) | (b & 0xFFFFu);
    return shuffleBitsInEachByte(v) ^ 0xA5F0F7D1u;
}

}  // namespace ombrel
