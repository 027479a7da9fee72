#pragma once

#include <cstdint>

#include "AdapterLibrary.h"

namespace ombrel {

// The chip type of an FTDI device from its USB descriptor. The product ID decides first:
// libusb backends guess the type from bcdDevice alone, which also calls an FT232R by the
// wrong name when its EEPROM was reprogrammed; only 0403:6001 with a 232R release number
// and 0403:6015 are the chips the units hang on.
FtDeviceType ChipTypeFromDescriptor(std::uint16_t vendor, std::uint16_t product,
                                    std::uint16_t bcdDevice);

}  // namespace ombrel
