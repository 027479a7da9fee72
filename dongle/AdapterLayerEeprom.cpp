// The adapter chip's own EEPROM, through the adapter library like everything else.
#include "AdapterLayer.h"

namespace ombrel {

// Only handles opened by OpenAdapter and not yet released by CloseAdapter or ResetAndClose are
// found here; any other handle gives Unknown.
FtDeviceType AdapterLayer::TypeOf(FtHandle handle) const {
    const auto it = openTypes_.find(handle);
    return it == openTypes_.end() ? FtDeviceType::Unknown : it->second;
}

FtStatus AdapterLayer::ReadEepromWord(FtHandle handle, unsigned wordOffset, std::uint16_t& value) {
    return lib_.readEeprom(handle, wordOffset, value);
}

FtStatus AdapterLayer::ReadEepromImage(FtHandle handle, std::array<std::uint8_t, 256>& image) {
    return lib_.readEepromImage(handle, image.data());
}

FtStatus AdapterLayer::WriteEepromWord(FtHandle handle, unsigned wordOffset, std::uint16_t value) {
    return lib_.writeEeprom(handle, wordOffset, value);
}

// The handle is forgotten and closed even when the reset fails, and the close's own status is
// dropped, so the caller sees only the reset's status.
FtStatus AdapterLayer::ResetAndClose(FtHandle handle) {
    const FtStatus reset = lib_.resetDevice(handle);
    openTypes_.erase(handle);
    lib_.close(handle);
    return reset;
}

}  // namespace ombrel
