#include "EnvironmentChips.h"

#include <sstream>

#include "UsbEmulator.h"
#include "sim/DeliveredUnit.h"

namespace ombrel::usbemu {

std::string PlugInChipsFromEnvironment(Emulator& emulator, const char* chips) {
    if (!chips) return {};
    std::string problems;
    std::istringstream list(chips);
    int units = 0;
    for (std::string entry; std::getline(list, entry, ',');) {
        const std::size_t colon = entry.find(':');
        const std::string kind = entry.substr(0, colon);
        const std::string flag = colon == std::string::npos ? "" : entry.substr(colon + 1);
        ChipSetup setup;
        if (kind == "FT232R") {
            setup.kind = ChipKind::FT232R;
        } else if (kind == "FTX") {
            setup.kind = ChipKind::FTX;
        } else if (kind == "FT2232") {
            setup.kind = ChipKind::FT2232;
            setup.line.withUnit = false;
        } else {
            problems += "unknown chip \"" + entry + "\"; ";
            continue;
        }
        if (!flag.empty() && flag != "refused") {
            problems += "unknown flag \"" + entry + "\"; ";
            continue;
        }
        // As the window's --simulate=usb numbers them, so both show the same port IDs.
        if (setup.line.withUnit) {
            setup.line.eepromWord43 = static_cast<std::uint16_t>(0x1234 + units);
            setup.serial = "OMB0000" + std::to_string(++units);
        }
        Chip& chip = emulator.addChip(setup);
        chip.line().keepRecords(false);
        if (chip.line().unit()) SetUpAsDelivered(*chip.line().unit());
        if (flag == "refused") chip.denyAccess(true);
    }
    return problems;
}

}  // namespace ombrel::usbemu
