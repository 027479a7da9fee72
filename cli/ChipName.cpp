/*
 * Maps an FTDI device type to a short display name, with "FTDI" for every other type.
 */
#include "cli/ChipName.h"

namespace ombrel::cli {

const char* ChipName(FtDeviceType type) {
    switch (type) {
        case FtDeviceType::FT232R:
            return "FT232R";
        case FtDeviceType::FTX:
            return "FT-X";
        default:
            return "FTDI";
    }
}

}  // namespace ombrel::cli
