#pragma once

#include <string>
#include <vector>

#include "ChipEeprom.h"

namespace ombrel::sim {

// The chips an emulated driver library plugs in for a program that knows nothing of it (the
// command-line tool run as a process), written as "FT2232,FT232R,FTX:refused": comma-separated,
// each FT232R, FTX or FT2232 (dual channel, no unit), with flags each after a colon:
// "refused" (opening it is refused), the adapter EEPROM's contents "factory", "blank" or
// "badsum" (set up when none is given), "clone" (EEPROM writes do not stick), and "pulled@N"
// (pulled out at its N-th write of bytes onto the line; the libusb stand-in only). Shared by
// the libusb stand-in and the emulated D2XX library.
enum class ListedChip { FT232R, FTX, FT2232 };

struct ChipListEntry {
    ListedChip kind = ListedChip::FT232R;
    bool refused = false;
    EepromContents eeprom = EepromContents::SetUp;
    bool clone = false;
    int pulledAtWrite = 0;  // 0: stays plugged in
};

// The entries understood, in order; what could not be understood goes to `problems` (empty
// when all was) and plugs in nothing.
std::vector<ChipListEntry> ParseChipList(const char* text, std::string& problems);

}  // namespace ombrel::sim
