#include "Readout.h"

#include "dongle/Exchange.h"

namespace ombrel {

ReadoutAttempt RunReadoutAttempt(AdapterLayer& adapters, FtHandle handle) {
    SendFrameAndSkipEcho(adapters, handle, CommandFrame(0xFE, kFrameCommand));
    ReadoutAttempt attempt;
    const int n = adapters.ReadBytes(handle, attempt.bytes.data(), ReadoutReply::kSize);
    attempt.received = n < 0 ? 0 : n;
    return attempt;
}

void WriteSettingsRecord(AdapterLayer& adapters, FtHandle handle, const SettingsRecord& record,
                         const std::function<void(int address)>& progress) {
    for (std::size_t i = 0; i < SettingsRecord::kSize; ++i) {
        SendFrameAndSkipEcho(adapters, handle,
                             CommandFrame(record[i], static_cast<std::uint8_t>(i)));
        if (progress) progress(static_cast<int>(i));
    }
}

}  // namespace ombrel
