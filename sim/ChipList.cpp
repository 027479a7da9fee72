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
            } else if (f.rfind("pulled@", 0) == 0) {
                const std::string count = f.substr(7);
                if (count.empty() || count.size() > 6 ||
                    count.find_first_not_of("0123456789") != std::string::npos ||
                    std::stoi(count) < 1) {
                    understood = false;
                } else {
                    parsed.pulledAtWrite = std::stoi(count);
                }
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
