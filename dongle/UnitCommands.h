#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "AdapterLayer.h"
#include "PlatformServices.h"

namespace ombrel {

// The 5-byte identity answer of the handshake (F0 FF EF) and of the version command
// (02 FF 01): firmware version, unit ID high and low, required manager version, checksum.
struct IdentityAnswer {
    int received = 0;  // bytes that arrived, 0-5
    std::array<std::uint8_t, 5> bytes{};

    bool complete() const { return received == 5; }
    bool checksumOk() const;
    std::uint8_t firmwareVersion() const { return bytes[0]; }
    std::uint16_t unitId() const { return static_cast<std::uint16_t>(bytes[1] << 8 | bytes[2]); }
    std::uint8_t requiredManagerVersion() const { return bytes[3]; }
};

// Sends the command frame, skips its echo and reads the 5-byte identity answer.
IdentityAnswer RequestIdentity(AdapterLayer& adapters, FtHandle handle, std::uint8_t command);

// "#j -> 0xHH (d)" for each byte: the raw output of connect and read-out.
std::vector<std::string> RawByteLines(const std::uint8_t* bytes, int count);

// Switches the unit off and on again through CBUS2, with CBUS3 selecting the mode it
// starts in. Communication mode ends with the receive and transmit buffers purged.
void PowerUpInCommunicationMode(AdapterLayer& adapters, PlatformServices& platform,
                                FtHandle handle);
void PowerUpInOperatingMode(AdapterLayer& adapters, PlatformServices& platform, FtHandle handle);

// Reads one EEPROM byte: frame, echo, a pause for the unit, then the value twice.
struct EepromRead {
    std::array<std::uint8_t, 3> frame{};
    std::array<std::uint8_t, 3> echo{};
    int echoReceived = 0;
    int received = 0;
    std::uint8_t first = 0;
    std::uint8_t second = 0;
    // The value counts only when both bytes came and agree, behind the frame's own echo: a
    // late answer to an earlier request would otherwise pass for this address's value.
    bool valid() const {
        return echoReceived == 3 && echo == frame && received == 2 && first == second;
    }
};
EepromRead ReadEepromByte(AdapterLayer& adapters, PlatformServices& platform, FtHandle handle,
                          std::uint8_t address, int pauseMs);

}  // namespace ombrel
