#pragma once

#include <array>
#include <functional>

#include "dongle/AdapterLayer.h"
#include "settings/ReadoutReply.h"
#include "settings/SettingsRecord.h"

namespace ombrel {

// One read-out exchange: FE FF FD, its echo, then the 42-byte answer.
struct ReadoutAttempt {
    int received = 0;  // answer bytes that arrived, 0-42
    ReadoutReply::Bytes bytes{};

    bool complete() const { return received == static_cast<int>(ReadoutReply::kSize); }
    ReadoutReply reply() const { return ReadoutReply(bytes); }
};
ReadoutAttempt RunReadoutAttempt(AdapterLayer& adapters, FtHandle handle);

// Writes the 16 record bytes to EEPROM addresses 0-15, one frame each, reading each echo.
// `progress` hears the address after each frame.
void WriteSettingsRecord(AdapterLayer& adapters, FtHandle handle, const SettingsRecord& record,
                         const std::function<void(int address)>& progress);

}  // namespace ombrel
