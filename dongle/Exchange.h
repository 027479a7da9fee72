#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "AdapterLayer.h"
#include "Log.h"

namespace ombrel {

// The unit's 3-byte command frame: b0, b1 and their 8-bit sum. b1 0x00-0xFD writes b0 to
// that EEPROM address, 0xFE reads address b0, 0xFF runs command b0.
std::array<std::uint8_t, 3> CommandFrame(std::uint8_t b0, std::uint8_t b1);
inline constexpr std::uint8_t kFrameRead = 0xFE;
inline constexpr unsigned kUnitBaud = 2400;
inline constexpr std::uint8_t kFrameCommand = 0xFF;

// The 8-bit sum of n bytes: the check byte of every answer and block.
std::uint8_t Sum8(const std::uint8_t* bytes, int n);

// Every device operation talks through an adapter handle and reports to the log.
struct Link {
    AdapterLayer& adapters;
    Log& log;
};

// Traces the label and the bytes, then writes them; the result of WriteBytes.
int SendTraced(Link link, const std::string& label, FtHandle handle, const std::uint8_t* bytes,
               int n);
// Reads two bytes one by one and traces what came; 0 when both arrived and match.
int ExpectPair(Link link, const std::string& label, FtHandle handle, std::uint8_t first,
               std::uint8_t second);
// Reads one byte and traces it; hands it back through `expected`. 0 when it matches.
int ExpectByte(Link link, const std::string& label, FtHandle handle, std::uint8_t& expected);

enum class OpenOutcome { AlreadyOpen, Opened, Failed };
// Opens the adapter with the port ID unless a handle is open already; afterwards the
// handle is open or 0. The caller colours the port selector by the outcome.
OpenOutcome OpenOnDemand(AdapterLayer& adapters, FtHandle& handle, std::uint32_t portId,
                         unsigned baud);

// Writes a frame and reads its echo back, whose content nobody checks.
void SendFrameAndSkipEcho(AdapterLayer& adapters, FtHandle handle,
                          const std::array<std::uint8_t, 3>& frame);

}  // namespace ombrel
