#pragma once

#include <cstdint>

namespace ombrel::usbemu {

// The rate an FT232R or FT-X line really runs at for the divisor the host sent with
// SET_BAUD_RATE: 3 MHz divided by a 14-bit integer part plus eighths, whose three-bit code
// sits in bits 14-15 of the value and bit 0 of the index. Divisors 0 and 1 are the chip's
// special cases for 3 and 2 MBaud.
double LineRateFromDivisor(std::uint16_t value, std::uint16_t index);

}  // namespace ombrel::usbemu
