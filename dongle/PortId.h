#pragma once

#include <cstdint>

namespace ombrel {

// The FTDIChip-ID of an adapter, computed from its EEPROM words 0x43 and 0x44 the way the
// vendor publishes it. It is the adapter's only identity in the program.
std::uint32_t PortIdFromEepromWords(std::uint16_t word43, std::uint16_t word44);

}  // namespace ombrel
