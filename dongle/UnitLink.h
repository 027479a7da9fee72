#pragma once

#include "dongle/AdapterLayer.h"
#include "dongle/Log.h"
#include "dongle/PlatformServices.h"

namespace ombrel {

// What a device operation talks through: the adapter layer and an open handle, the
// platform's waits and beeps, and the log it reports to. Either front end builds one.
struct UnitLink {
    AdapterLayer& adapters;
    PlatformServices& platform;
    Log& log;
    FtHandle handle;
};

}  // namespace ombrel
