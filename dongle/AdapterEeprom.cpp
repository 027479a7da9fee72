/*
 * Reads and patches the configuration image of a USB adapter's EEPROM for two chip families,
 * FT232R and FT-X. JudgeAdapterEeprom decodes the CBUS2/CBUS3 function codes from a chip-specific
 * word, recomputes the checksum, extracts the serial string and gives a verdict; WithCbusIo sets
 * both pins and rewrites the checksum; ChangedEepromWords lists the words a write must touch,
 * leaving out FT-X factory words. Images are byte arrays read as little-endian 16-bit words.
 */
#include "AdapterEeprom.h"

#include <algorithm>
#include <cstdio>

#include "Text.h"

namespace ombrel {
namespace {

constexpr std::uint16_t kChecksumSeed = 0xAAAA;
// Where the serial number's string descriptor sits: its byte offset, then its length.
constexpr unsigned kSerialOffsetByte = 0x12;
constexpr unsigned kSerialLengthByte = 0x13;
// FT-X: the user area the checksum leaves out, and the factory words nobody may write.
constexpr unsigned kFtxUserFirstWord = 0x12;
constexpr unsigned kFtxUserEndWord = 0x40;
constexpr unsigned kFtxFactoryFirstWord = 0x40;
constexpr unsigned kFtxFactoryEndWord = 0x50;
// The configuration bytes before the first string: all erased means a blank EEPROM.
constexpr std::size_t kConfigBytes = 0x18;

constexpr const char* kFt232rNames[] = {"TXDEN", "PWREN", "RXLED", "TXLED", "TXRXLED",
                                        "SLEEP", "CLK48", "CLK24", "CLK12", "CLK6",
                                        "I/O",   "BB_WR", "BB_RD"};
constexpr const char* kFtxNames[] = {
    "TRISTATE",       "TXLED",   "RXLED",   "TXRXLED",    "PWREN", "SLEEP", "DRIVE_0",
    "DRIVE_1",        "I/O",     "TXDEN",   "CLK24",      "CLK12", "CLK6",  "BAT_DETECT",
    "BAT_DETECT_NEG", "I2C_TXE", "I2C_RXF", "VBUS_SENSE", "BB_WR", "BB_RD", "TIME_STAMP",
    "AWAKE"};

std::uint8_t IoCode(AdapterChip chip) {
    return chip == AdapterChip::FTX ? kFtxCbusIo : kFt232rCbusIo;
}

bool InChecksum(AdapterChip chip, unsigned word) {
    // For FT-X the words 0x12 up to 0x3F are left out; for FT232R no word is.
    return chip != AdapterChip::FTX || word < kFtxUserFirstWord || word >= kFtxUserEndWord;
}

bool Erased(const AdapterEepromImage& image) {
    // Only the first 0x18 bytes are tested, so an image with erased configuration but leftover
    // strings still counts as blank.
    return std::all_of(image.begin(), image.begin() + kConfigBytes,
                       [](std::uint8_t b) { return b == 0xFF; });
}

// The string descriptor at the offset the image names, as ASCII; empty when the offset or
// length is not plausible. Offsets wrap at the EEPROM's size, as the chip reads them.
std::string SerialFrom(const AdapterEepromImage& image, AdapterChip chip) {
    // Both sizes are powers of two, so masking with size - 1 wraps offsets: an FT232R offset byte
    // 0x90 reads from 0x10.
    const unsigned size = chip == AdapterChip::FT232R ? 0x80 : 0x100;
    const unsigned offset = image[kSerialOffsetByte] & (size - 1);
    const unsigned length = image[kSerialLengthByte];
    // The length includes the two-byte header and each character takes two bytes, so at most 32
    // characters; length 8 gives three characters.
    if (length < 2 || length > 2 + 2 * 32 || length % 2 != 0) return {};
    if (image[(offset + 1) & (size - 1)] != 0x03) return {};  // not a string descriptor
    std::string serial;
    for (unsigned i = 2; i + 1 < length; i += 2) {
        const std::uint8_t low = image[(offset + i) & (size - 1)];
        const std::uint8_t high = image[(offset + i + 1) & (size - 1)];
        // Each character is the low byte of a UTF-16 pair; anything outside printable ASCII or
        // with a nonzero high byte becomes '?'.
        serial += (high == 0 && low >= 0x20 && low < 0x7F) ? static_cast<char>(low) : '?';
    }
    return serial;
}

}  // namespace

AdapterChip AdapterChipFromBcdDevice(std::uint16_t bcdDevice) {
    if (bcdDevice == 0x0600) return AdapterChip::FT232R;
    if (bcdDevice == 0x1000) return AdapterChip::FTX;
    return AdapterChip::Unknown;
}

AdapterChip AdapterChipFromType(FtDeviceType type) {
    if (type == FtDeviceType::FT232R) return AdapterChip::FT232R;
    if (type == FtDeviceType::FTX) return AdapterChip::FTX;
    return AdapterChip::Unknown;
}

const char* AdapterChipName(AdapterChip chip) {
    switch (chip) {
        case AdapterChip::FT232R:
            return "FT232R";
        case AdapterChip::FTX:
            return "FT-X";
        case AdapterChip::Unknown:
            break;
    }
    return "?";
}

// Unknown gives word 0, which JudgeAdapterEeprom never reads because it returns early for Unknown.
unsigned CbusWordOffset(AdapterChip chip) {
    switch (chip) {
        case AdapterChip::FT232R:
            return 0x0A;  // bytes 0x14 (CBUS0/1) and 0x15 (CBUS2/3)
        case AdapterChip::FTX:
            return 0x0E;  // bytes 0x1C (CBUS2) and 0x1D (CBUS3)
        case AdapterChip::Unknown:
            break;
    }
    return 0;
}

CbusPair CbusPairFromWord(AdapterChip chip, std::uint16_t word) {
    // FT232R keeps CBUS2 in the low and CBUS3 in the high nibble of the word's high byte, so
    // 0x5A00 gives CBUS2 0x0A and CBUS3 0x05; FT-X has a byte each, the low one CBUS2.
    const auto high = static_cast<std::uint8_t>(word >> 8);
    if (chip == AdapterChip::FT232R)
        return {static_cast<std::uint8_t>(high & 0x0F), static_cast<std::uint8_t>(high >> 4)};
    return {static_cast<std::uint8_t>(word & 0xFF), high};
}

bool CbusPairIsIo(AdapterChip chip, CbusPair pins) {
    if (chip == AdapterChip::Unknown) return false;
    return pins.cbus2 == IoCode(chip) && pins.cbus3 == IoCode(chip);
}

std::string CbusFunctionName(AdapterChip chip, std::uint8_t code) {
    if (chip == AdapterChip::FT232R && code < std::size(kFt232rNames)) return kFt232rNames[code];
    if (chip == AdapterChip::FTX && code < std::size(kFtxNames)) return kFtxNames[code];
    // Codes past the chip's name table, and any code for Unknown, print as hex, e.g. "0x1F"; eight
    // chars hold "0xFF" and its terminator.
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", code);
    return text;
}

std::uint16_t EepromWord(const AdapterEepromImage& image, unsigned wordOffset) {
    // Little-endian: bytes 0x34 then 0x12 at the word's offset read as 0x1234.
    return static_cast<std::uint16_t>(image[2 * wordOffset] | (image[2 * wordOffset + 1] << 8));
}

void SetEepromWord(AdapterEepromImage& image, unsigned wordOffset, std::uint16_t value) {
    image[2 * wordOffset] = static_cast<std::uint8_t>(value & 0xFF);
    image[2 * wordOffset + 1] = static_cast<std::uint8_t>(value >> 8);
}

unsigned ChecksumWordOffset(AdapterChip chip) {
    // The checksum is the last word: 0x3F for FT232R's 128 bytes, 0x7F for FT-X's 256; Unknown
    // falls to the FT232R position.
    return chip == AdapterChip::FTX ? 0x7F : 0x3F;
}

std::uint16_t AdapterEepromChecksum(const AdapterEepromImage& image, AdapterChip chip) {
    std::uint16_t sum = kChecksumSeed;
    // Every word before the checksum word, minus those InChecksum leaves out, is XORed in and the
    // sum rotated left by one bit; 0x8001 rotates to 0x0003, so word order changes the result.
    for (unsigned w = 0; w < ChecksumWordOffset(chip); ++w) {
        if (!InChecksum(chip, w)) continue;
        sum ^= EepromWord(image, w);
        sum = static_cast<std::uint16_t>((sum << 1) | (sum >> 15));
    }
    return sum;
}

const char* AdapterVerdictKey(AdapterVerdict verdict) {
    switch (verdict) {
        case AdapterVerdict::Ready:
            return "ready";
        case AdapterVerdict::NotSetUp:
            return "not set up";
        case AdapterVerdict::Blank:
            return "blank";
        case AdapterVerdict::BadChecksum:
            return "bad checksum";
        case AdapterVerdict::UnknownChip:
            break;
    }
    return "unknown chip";
}

AdapterEepromReport JudgeAdapterEeprom(const AdapterEepromImage& image, AdapterChip chip) {
    AdapterEepromReport report;
    report.chip = chip;
    // For Unknown only chip is set; every other field keeps its default.
    if (chip == AdapterChip::Unknown) return report;
    const CbusPair pins = CbusPairFromWord(chip, EepromWord(image, CbusWordOffset(chip)));
    report.cbus2 = pins.cbus2;
    report.cbus3 = pins.cbus3;
    report.cbus2Io = pins.cbus2 == IoCode(chip);
    report.cbus3Io = pins.cbus3 == IoCode(chip);
    report.storedChecksum = EepromWord(image, ChecksumWordOffset(chip));
    report.computedChecksum = AdapterEepromChecksum(image, chip);
    report.serial = SerialFrom(image, chip);
    // Blank is tested first, so an erased image is never reported as a bad checksum; the checksum
    // then outranks the pin check.
    if (Erased(image)) {
        report.verdict = AdapterVerdict::Blank;
    } else if (report.storedChecksum != report.computedChecksum) {
        report.verdict = AdapterVerdict::BadChecksum;
    } else if (!report.cbus2Io || !report.cbus3Io) {
        report.verdict = AdapterVerdict::NotSetUp;
    } else {
        report.verdict = AdapterVerdict::Ready;
    }
    return report;
}

AdapterEepromImage WithCbusIo(const AdapterEepromImage& image, AdapterChip chip) {
    AdapterEepromImage patched = image;
    // Byte 0x15 is the high byte of word 0x0A, so one value sets both nibbles CbusPairFromWord
    // reads as CBUS2 and CBUS3, while CBUS0/1 in byte 0x14 stay as they were.
    if (chip == AdapterChip::FT232R) {
        patched[0x15] = 0xAA;
    } else if (chip == AdapterChip::FTX) {
        patched[0x1C] = kFtxCbusIo;
        patched[0x1D] = kFtxCbusIo;
    } else {
        return patched;
    }
    // Rewritten after the pin bytes so the stored checksum matches the patched contents.
    SetEepromWord(patched, ChecksumWordOffset(chip), AdapterEepromChecksum(patched, chip));
    return patched;
}

bool IsFactoryWord(AdapterChip chip, unsigned wordOffset) {
    return chip == AdapterChip::FTX && wordOffset >= kFtxFactoryFirstWord &&
           wordOffset < kFtxFactoryEndWord;
}

std::vector<unsigned> ChangedEepromWords(const AdapterEepromImage& from,
                                         const AdapterEepromImage& to, AdapterChip chip) {
    std::vector<unsigned> words;
    // Compares all kAdapterEepromBytes / 2 words; differing FT-X factory words 0x40 to 0x4F are
    // dropped, so they never appear in the list.
    for (unsigned w = 0; w < kAdapterEepromBytes / 2; ++w)
        if (EepromWord(from, w) != EepromWord(to, w) && !IsFactoryWord(chip, w)) words.push_back(w);
    return words;
}

std::string NotSetUpHint(std::uint32_t portId, AdapterChip chip, CbusPair pins) {
    return Format(_("Adapter %lu: CBUS2/CBUS3 sind %s/%s statt I/O; so kann das Programm das "
                    "Gerät nicht schalten. Abhilfe: \"ombrel adapter setup --port %lu\"."),
                  static_cast<unsigned long>(portId), CbusFunctionName(chip, pins.cbus2).c_str(),
                  CbusFunctionName(chip, pins.cbus3).c_str(), static_cast<unsigned long>(portId));
}

}  // namespace ombrel
