/*
 * Maps a USB vendor, product and release number to an FTDI chip type. Any vendor other than 0403
 * is Unknown, the product ID picks the family, and bcdDevice splits products shared by several
 * chips.
 */
#include "ChipType.h"

namespace ombrel {

FtDeviceType ChipTypeFromDescriptor(std::uint16_t vendor, std::uint16_t product,
                                    std::uint16_t bcdDevice) {
    if (vendor != 0x0403) return FtDeviceType::Unknown;
    switch (product) {
        case 0x6001:
            // The same product ID is shared by the older single-channel chips.
            if (bcdDevice == 0x0600) return FtDeviceType::FT232R;
            if (bcdDevice == 0x0200) return FtDeviceType::AM;
            return FtDeviceType::BM;
        case 0x6010:
            // 0403:6010 with release 0700 is an FT2232H; any other release is taken as an FT2232C.
            return bcdDevice == 0x0700 ? FtDeviceType::FT2232H : FtDeviceType::FT2232C;
        case 0x6011:
            return FtDeviceType::FT4232H;
        case 0x6014:
            return FtDeviceType::FT232H;
        case 0x6015:
            return FtDeviceType::FTX;
        default:
            return FtDeviceType::Unknown;
    }
}

}  // namespace ombrel
