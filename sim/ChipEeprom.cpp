#include "ChipEeprom.h"

#include <algorithm>

namespace ombrel::sim {
namespace {

using Image = std::array<std::uint8_t, 256>;

constexpr std::uint8_t kFt232rIo = 0x0A;
constexpr std::uint8_t kFtxIo = 0x08;

bool IsFtx(FtDeviceType type) {
    return type == FtDeviceType::FTX;
}

std::uint16_t Word(const Image& image, unsigned w) {
    return static_cast<std::uint16_t>(image[2 * w] | (image[2 * w + 1] << 8));
}

void PutWord(Image& image, unsigned w, std::uint16_t value) {
    image[2 * w] = static_cast<std::uint8_t>(value & 0xFF);
    image[2 * w + 1] = static_cast<std::uint8_t>(value >> 8);
}

// The chip's own check: what it verifies at start-up before it trusts the EEPROM.
unsigned ChecksumWord(FtDeviceType type) {
    return IsFtx(type) ? 0x7F : 0x3F;
}

std::uint16_t Checksum(const Image& image, FtDeviceType type) {
    std::uint16_t sum = 0xAAAA;
    for (unsigned w = 0; w < ChecksumWord(type); ++w) {
        if (IsFtx(type) && w >= 0x12 && w < 0x40) continue;  // the user area
        sum ^= Word(image, w);
        sum = static_cast<std::uint16_t>((sum << 1) | (sum >> 15));
    }
    return sum;
}

// A USB string descriptor at `offset`; its offset (with bit 7 set, as the chips keep it)
// and length go into the two bytes at `pointer`.
unsigned PutString(Image& image, unsigned pointer, unsigned offset, const std::string& text) {
    const auto length = static_cast<std::uint8_t>(2 + 2 * text.size());
    image[pointer] = static_cast<std::uint8_t>(offset | 0x80);
    image[pointer + 1] = length;
    image[offset] = length;
    image[offset + 1] = 0x03;
    for (std::size_t i = 0; i < text.size(); ++i) {
        image[offset + 2 + 2 * i] = static_cast<std::uint8_t>(text[i]);
        image[offset + 3 + 2 * i] = 0x00;
    }
    return offset + length;
}

Image FactoryFt232r(const std::string& serial) {
    Image image{};
    const std::uint8_t head[] = {0x00, 0x40, 0x03, 0x04, 0x01, 0x60, 0x00,
                                 0x06, 0xA0, 0x2D, 0x00, 0x00, 0x00, 0x02};
    std::copy(std::begin(head), std::end(head), image.begin());
    // CBUS0 TXLED, CBUS1 RXLED, CBUS2 TXDEN, CBUS3 PWREN, CBUS4 SLEEP: a new board's pins.
    image[0x14] = 0x23;
    image[0x15] = 0x10;
    image[0x16] = 0x05;
    unsigned at = PutString(image, 0x0E, 0x18, "FTDI");
    at = PutString(image, 0x10, at, "FT232R USB UART");
    PutString(image, 0x12, at, serial.substr(0, 20));
    // The factory area beyond the 64 protected words.
    std::fill(image.begin() + 0x80, image.end(), std::uint8_t{0xFF});
    return image;
}

Image FactoryFtx(const std::string& serial) {
    Image image{};
    const std::uint8_t head[] = {0x00, 0x00, 0x03, 0x04, 0x15, 0x60, 0x00,
                                 0x10, 0x80, 0x2D, 0x00, 0x00, 0x00, 0x02};
    std::copy(std::begin(head), std::end(head), image.begin());
    // CBUS0 TXLED, CBUS1 RXLED, CBUS2 TXDEN, CBUS3 SLEEP.
    image[0x1A] = 0x01;
    image[0x1B] = 0x02;
    image[0x1C] = 0x09;
    image[0x1D] = 0x05;
    // The user area, left out of the checksum: something in it, so that shows.
    for (unsigned b = 0x24; b < 0x80; ++b) image[b] = static_cast<std::uint8_t>(b * 3);
    // Factory words 0x40-0x4F: the chip's own data.
    for (unsigned w = 0x40; w < 0x50; ++w)
        PutWord(image, w, static_cast<std::uint16_t>(w * 0x0101));
    unsigned at = PutString(image, 0x0E, 0xA0, "FTDI");
    at = PutString(image, 0x10, at, "FT230X Basic UART");
    PutString(image, 0x12, at, serial.substr(0, 16));
    return image;
}

}  // namespace

Image ChipEeprom::Image(FtDeviceType type, std::uint16_t word43, std::uint16_t word44,
                        EepromContents contents, const std::string& serial) {
    ::ombrel::sim::Image image = IsFtx(type) ? FactoryFtx(serial) : FactoryFt232r(serial);
    PutWord(image, 0x43, word43);
    PutWord(image, 0x44, word44);
    if (contents != EepromContents::Factory) {
        if (IsFtx(type)) {
            image[0x1C] = kFtxIo;
            image[0x1D] = kFtxIo;
        } else {
            image[0x15] = (kFt232rIo << 4) | kFt232rIo;
        }
    }
    if (contents == EepromContents::Blank) {
        std::fill(image.begin(), image.begin() + 0x80, std::uint8_t{0xFF});
        if (IsFtx(type)) std::fill(image.begin() + 0xA0, image.end(), std::uint8_t{0xFF});
        return image;
    }
    std::uint16_t sum = Checksum(image, type);
    if (contents == EepromContents::BadChecksum) sum ^= 0x0001;
    PutWord(image, ChecksumWord(type), sum);
    return image;
}

ChipEeprom::ChipEeprom(FtDeviceType type, std::uint16_t word43, std::uint16_t word44,
                       const ChipEepromSetup& setup)
    : type_(type),
      clone_(setup.clone),
      image_(Image(type, word43, word44, setup.contents, setup.serial)) {
    reload();
}

std::uint16_t ChipEeprom::read(unsigned wordOffset) const {
    if (wordOffset >= image_.size() / 2) return 0xFFFF;
    return Word(image_, wordOffset);
}

void ChipEeprom::write(unsigned wordOffset, std::uint16_t value) {
    writes_.push_back(wordOffset);
    if (clone_ || wordOffset >= image_.size() / 2) return;
    if (IsFtx(type_) && wordOffset >= 0x40 && wordOffset < 0x50) return;
    PutWord(image_, wordOffset, value);
}

void ChipEeprom::reload() {
    activeIo_ = {};
    // CBUS0 and CBUS1 are not the unit's lines; the emulation drives them as before.
    activeIo_[0] = activeIo_[1] = true;
    if (Checksum(image_, type_) != Word(image_, ChecksumWord(type_))) return;
    if (IsFtx(type_)) {
        activeIo_[2] = image_[0x1C] == kFtxIo;
        activeIo_[3] = image_[0x1D] == kFtxIo;
    } else {
        activeIo_[2] = (image_[0x15] & 0x0F) == kFt232rIo;
        activeIo_[3] = (image_[0x15] >> 4) == kFt232rIo;
    }
}

}  // namespace ombrel::sim
