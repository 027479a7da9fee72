#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "dongle/AdapterLibrary.h"

namespace ombrel::sim {

// What an emulated adapter's EEPROM holds when it is plugged in.
enum class EepromContents {
    SetUp,        // as the program needs it: CBUS2 and CBUS3 in I/O mode
    Factory,      // as a new board ships: other pin functions on CBUS2 and CBUS3
    Blank,        // erased, only the chip's factory words left
    BadChecksum,  // set up, but the stored checksum does not match
};

struct ChipEepromSetup {
    EepromContents contents = EepromContents::SetUp;
    // A clone chip: it acknowledges every write and keeps the old contents.
    bool clone = false;
    std::string serial = "OMB00001";
};

// The adapter chip's own EEPROM, a full raw image of 128 words (FT232R: 64 protected words,
// then the factory area with words 0x43/0x44; FT-X: 128 words with its user area and its
// factory words 0x40-0x4F). The pin functions the chip uses are those of the image when it
// last started (power-on, USB reset, replug); a write changes the image, not the pins.
class ChipEeprom {
public:
    ChipEeprom(FtDeviceType type, std::uint16_t word43, std::uint16_t word44,
               const ChipEepromSetup& setup);

    std::uint16_t read(unsigned wordOffset) const;
    // Takes the word into the image, unless the chip is a clone or the word is one of the
    // FT-X factory words; the chip acknowledges it either way.
    void write(unsigned wordOffset, std::uint16_t value);
    // The chip starts again and reads its EEPROM: new pin functions take effect.
    void reload();
    // Whether CBUS k is in I/O mode (driven by CBUS bit-bang) since the chip last started.
    // A chip whose EEPROM is blank or fails its checksum runs on its built-in defaults, in
    // which no pin is in I/O mode.
    bool cbusIo(int pin) const { return pin >= 0 && pin < 4 && activeIo_[pin]; }
    const std::array<std::uint8_t, 256>& image() const { return image_; }
    // Every word offset written so far, in order (also those a clone dropped).
    const std::vector<unsigned>& writes() const { return writes_; }

    // The images the emulation plugs in, for tests that compare with them.
    static std::array<std::uint8_t, 256> Image(FtDeviceType type, std::uint16_t word43,
                                               std::uint16_t word44, EepromContents contents,
                                               const std::string& serial);

private:
    FtDeviceType type_;
    bool clone_;
    std::array<std::uint8_t, 256> image_{};
    std::array<bool, 4> activeIo_{};
    std::vector<unsigned> writes_;
};

}  // namespace ombrel::sim
