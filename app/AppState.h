#pragma once

#include <cstdint>

#include "dongle/AdapterLibrary.h"
#include "settings/SettingsRecord.h"

namespace ombrel {

// The program's process-wide state, owned by the main window for the life of the program
// and handed by reference to whatever needs it. The trace switch lives in the Log.
struct AppState {
    FtHandle adapter = 0;  // 0 = no adapter open
    std::uint32_t portId = 0;
    std::int32_t selectorPosition = 0;
    bool rawOutput = false;    // list the answer bytes of connect and read-out
    bool confirm = true;       // ask before transfer, calibration and update
    bool serviceMode = false;  // service controls visible
    SettingsRecord record;
};

}  // namespace ombrel
