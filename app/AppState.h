#pragma once

#include <cstdint>

#include "checks/LiveCheckState.h"
#include "dongle/AdapterLibrary.h"
#include "dongle/DeviceActivity.h"
#include "settings/ReadoutReply.h"
#include "settings/SettingsRecord.h"

namespace ombrel {

// The read-out's flag, its one-call options and what the last good answer said.
struct ReadoutState {
    bool ok = false;          // the last read-out got an answer with a good checksum
    bool quiet = false;       // next read-out: no log lines, no comment number
    bool verifyOnly = false;  // next read-out: check the answer, do not decode it
    int number = 1;           // numbers the comment of a manual read-out
    std::int32_t Tref = 0;
    std::int32_t Ton = 0;
    std::int32_t Toff = 0;
    ReadoutReply::Bytes lastAnswer{};
};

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
    ReadoutState readout;
    LiveCheckState liveChecks;  // the output test
    DeviceActivity device;      // device operations running now; query ticks wait for none
};

}  // namespace ombrel
