/*
 * Writes single EEPROM bytes and lists a range of them through the adapter layer, logging each
 * value read. ListEepromRange clamps the range to 0..kEepromLastAddress and reads one address at a
 * time, waiting the read pause each time.
 */
#include "service/EepromService.h"

#include <algorithm>

#include "dongle/Exchange.h"
#include "dongle/Text.h"
#include "dongle/UnitCommands.h"

namespace ombrel {

void WriteEepromByte(AdapterLayer& adapters, FtHandle handle, std::uint8_t address,
                     std::uint8_t value) {
    SendFrameAndSkipEcho(adapters, handle, CommandFrame(value, address));
}

std::string EepromListingLine(int address, std::uint8_t value) {
    return Format("Adr:%d -> 0x%02X (%d)", address, value, value);
}

std::vector<EepromValue> ListEepromRange(AdapterLayer& adapters, PlatformServices& platform,
                                         Log& log, FtHandle handle, int first, int last) {
    std::vector<EepromValue> listed;
    const int end = std::min(last, kEepromLastAddress);
    for (int address = std::max(first, 0); address <= end; ++address) {
        const EepromRead read = ReadEepromByte(
            adapters, platform, handle, static_cast<std::uint8_t>(address), kEepromReadPauseMs);
        // A read that is not valid is skipped without a log line, so the returned values can have
        // gaps between their addresses.
        if (!read.valid()) continue;
        log.AppendLog(EepromListingLine(address, read.first));
        listed.push_back({address, read.first});
    }
    return listed;
}

}  // namespace ombrel
