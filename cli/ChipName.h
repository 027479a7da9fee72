#pragma once

#include "dongle/AdapterLibrary.h"

namespace ombrel::cli {

// "FT232R", "FT-X", or "FTDI" for the chips the program skips.
const char* ChipName(FtDeviceType type);

}  // namespace ombrel::cli
