#include "UnitCommands.h"

#include <algorithm>

#include "Exchange.h"
#include "Text.h"

namespace ombrel {
namespace {

constexpr std::uint8_t kDirectionsAllOutputs = 0x0F;

}  // namespace

bool IdentityAnswer::checksumOk() const {
    return Sum8(bytes.data(), 4) == bytes[4];
}

IdentityAnswer RequestIdentity(AdapterLayer& adapters, FtHandle handle, std::uint8_t command) {
    SendFrameAndSkipEcho(adapters, handle, CommandFrame(command, kFrameCommand));
    IdentityAnswer answer;
    const int n = adapters.ReadBytes(handle, answer.bytes.data(), 5);
    answer.received = n < 0 ? 0 : n;
    return answer;
}

std::vector<std::string> RawByteLines(const std::uint8_t* bytes, int count) {
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(count));
    for (int j = 0; j < count; ++j)
        lines.push_back(Format("#%d -> 0x%02X (%d)", j, bytes[j], bytes[j]));
    return lines;
}

void PowerUpInCommunicationMode(AdapterLayer& adapters, PlatformServices& platform,
                                FtHandle handle) {
    adapters.SetCbusPins(handle, kDirectionsAllOutputs, 0x80);  // mode line low
    adapters.SetCbusPins(handle, kDirectionsAllOutputs, 0x40);  // unit off
    platform.sleepMs(500);
    adapters.SetCbusPins(handle, kDirectionsAllOutputs, 0x88);  // mode line high
    adapters.SetCbusPins(handle, kDirectionsAllOutputs, 0x44);  // unit on: communication mode
    platform.sleepMs(250);
    adapters.SetCbusPins(handle, kDirectionsAllOutputs, 0x80);
    adapters.Purge(handle, kPurgeRx | kPurgeTx);
}

void PowerUpInOperatingMode(AdapterLayer& adapters, PlatformServices& platform, FtHandle handle) {
    adapters.SetCbusPins(handle, kDirectionsAllOutputs, 0x80);
    adapters.SetCbusPins(handle, kDirectionsAllOutputs, 0x40);
    platform.sleepMs(500);
    adapters.SetCbusPins(handle, kDirectionsAllOutputs, 0x44);  // unit on: operating mode
}

EepromRead ReadEepromByte(AdapterLayer& adapters, PlatformServices& platform, FtHandle handle,
                          std::uint8_t address, int pauseMs) {
    EepromRead read;
    read.frame = CommandFrame(address, kFrameRead);
    adapters.WriteBytes(handle, read.frame.data(), 3);
    read.echoReceived = std::max(adapters.ReadBytes(handle, read.echo.data(), 3), 0);
    platform.sleepMs(pauseMs);
    std::uint8_t pair[2] = {0, 0};
    read.received = std::max(adapters.ReadBytes(handle, pair, 2), 0);
    read.first = pair[0];
    read.second = pair[1];
    return read;
}

}  // namespace ombrel
