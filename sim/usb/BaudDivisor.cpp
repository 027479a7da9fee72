#include "BaudDivisor.h"

namespace ombrel::usbemu {

double LineRateFromDivisor(std::uint16_t value, std::uint16_t index) {
    // The chip's codes for the fraction do not count in order: code -> eighths.
    static constexpr unsigned kEighths[8] = {0, 4, 2, 1, 3, 5, 6, 7};
    const unsigned integer = value & 0x3FFFu;
    const unsigned code = ((value >> 14) & 0x3u) | ((index & 0x1u) << 2);
    const unsigned eighths = kEighths[code];
    if (eighths == 0 && integer == 0) return 3'000'000.0;
    if (eighths == 0 && integer == 1) return 2'000'000.0;
    return 24'000'000.0 / static_cast<double>(integer * 8 + eighths);
}

}  // namespace ombrel::usbemu
