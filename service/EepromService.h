#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dongle/AdapterLayer.h"
#include "dongle/Log.h"
#include "dongle/PlatformServices.h"

namespace ombrel {

// Raw access to single bytes of the unit's EEPROM, as the service window offers it.

// The highest address a write frame can name: a second byte of 0xFE asks for a read and
// 0xFF runs a unit command, so those two addresses are out of a write's reach.
inline constexpr int kEepromLastWritableAddress = 0xFD;
inline constexpr int kEepromLastAddress = 0xFF;
// How long the unit needs before it answers a read frame.
inline constexpr int kEepromReadPauseMs = 400;

// Sends the frame value, address, sum and reads its echo back. The unit does not answer a
// write; whether it took the byte shows only when the address is read back.
void WriteEepromByte(AdapterLayer& adapters, FtHandle handle, std::uint8_t address,
                     std::uint8_t value);

// "Adr:5 -> 0x2A (42)": one line of a range listing. A fixed service format, never
// translated.
std::string EepromListingLine(int address, std::uint8_t value);

struct EepromValue {
    int address = 0;
    std::uint8_t value = 0;
};

// Reads the addresses first..last (within 0..255) one after the other and appends
// a listing line for every address whose answer came as two equal bytes; an address with a
// short or mismatched answer is skipped and the run goes on. Reads nothing when first is
// above last. Takes kEepromReadPauseMs plus the line time per address. Returns the values
// it listed, in order.
std::vector<EepromValue> ListEepromRange(AdapterLayer& adapters, PlatformServices& platform,
                                         Log& log, FtHandle handle, int first, int last);

}  // namespace ombrel
