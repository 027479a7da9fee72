#include "ChipList.h"

#include <sstream>

namespace ombrel::sim {

std::vector<ChipListEntry> ParseChipList(const char* text, std::string& problems) {
    std::vector<ChipListEntry> entries;
    if (!text) return entries;
    std::istringstream list(text);
    for (std::string entry; std::getline(list, entry, ',');) {
        const std::size_t colon = entry.find(':');
        const std::string kind = entry.substr(0, colon);
        const std::string flag = colon == std::string::npos ? "" : entry.substr(colon + 1);
        ChipListEntry parsed;
        if (kind == "FT232R") {
            parsed.kind = ListedChip::FT232R;
        } else if (kind == "FTX") {
            parsed.kind = ListedChip::FTX;
        } else if (kind == "FT2232") {
            parsed.kind = ListedChip::FT2232;
        } else {
            problems += "unknown chip \"" + entry + "\"; ";
            continue;
        }
        bool understood = true;
        std::istringstream flags(flag);
        for (std::string f; std::getline(flags, f, ':');) {
            if (f == "refused") {
                parsed.refused = true;
            } else if (f == "factory") {
                parsed.eeprom = EepromContents::Factory;
            } else if (f == "blank") {
                parsed.eeprom = EepromContents::Blank;
            } else if (f == "badsum") {
                parsed.eeprom = EepromContents::BadChecksum;
            } else if (f == "clone") {
                parsed.clone = true;
            } else {
                understood = false;
            }
        }
        if (!understood) {
            problems += "unknown flag \"" + entry + "\"; ";
            continue;
        }
        entries.push_back(parsed);
    }
    return entries;
}

}  // namespace ombrel::sim
