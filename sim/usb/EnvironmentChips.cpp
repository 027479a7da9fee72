/*
 * Builds emulated chips from a parsed chip list: each entry becomes a ChipSetup, is added to the
 * emulator, and is then adjusted through the returned Chip (unit set up as delivered, access
 * refused, pull-out planned at a bulk write). Parse problems come back as one string.
 */
#include "EnvironmentChips.h"

#include "EmulatedChip.h"
#include "UsbEmulator.h"
#include "sim/ChipList.h"
#include "sim/DeliveredUnit.h"

namespace ombrel::usbemu {

std::string PlugInChipsFromEnvironment(Emulator& emulator, const char* chips) {
    std::string problems;
    int units = 0;
    for (const sim::ChipListEntry& entry : sim::ParseChipList(chips, problems)) {
        ChipSetup setup;
        switch (entry.kind) {
            case sim::ListedChip::FT232R:
                setup.kind = ChipKind::FT232R;
                break;
            case sim::ListedChip::FTX:
                setup.kind = ChipKind::FTX;
                break;
            case sim::ListedChip::FT2232:
                setup.kind = ChipKind::FT2232;
                setup.line.withUnit = false;
                break;
        }
        // As the window's --simulate=usb numbers them, so both show the same port IDs.
        if (setup.line.withUnit) {
            // Only chips with a unit advance the count: two FT232R entries around an FT2232 get
            // 0x1234 with OMB00001, then 0x1235 with OMB00002.
            setup.line.eepromWord43 = static_cast<std::uint16_t>(0x1234 + units);
            setup.serial = "OMB0000" + std::to_string(++units);
        }
        setup.line.eeprom.contents = entry.eeprom;
        setup.line.eeprom.clone = entry.clone;
        Chip& chip = emulator.addChip(setup);
        chip.line().keepRecords(false);
        if (chip.line().unit()) SetUpAsDelivered(*chip.line().unit());
        if (entry.refused) chip.denyAccess(true);
        if (entry.pulledAtWrite > 0)
            static_cast<EmulatedChip&>(chip).pullOutAtBulkWrite(entry.pulledAtWrite);
    }
    return problems;
}

}  // namespace ombrel::usbemu
