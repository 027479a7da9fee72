#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "AdapterLibrary.h"

namespace ombrel {

// The adapter chip's own EEPROM (not the unit's): its raw image, the functions of the CBUS
// pins that carry the unit's power (CBUS2) and mode (CBUS3) lines, its checksum and serial.
// The program can drive those lines only while the EEPROM puts both pins in I/O mode.

// The whole image as the chip answers 128 word reads, low byte of each word first.
inline constexpr std::size_t kAdapterEepromBytes = 256;
using AdapterEepromImage = std::array<std::uint8_t, kAdapterEepromBytes>;

enum class AdapterChip { Unknown, FT232R, FTX };

// From the USB release number (bcdDevice): 0x0600 FT232R, 0x1000 FT-X.
AdapterChip AdapterChipFromBcdDevice(std::uint16_t bcdDevice);
AdapterChip AdapterChipFromType(FtDeviceType type);
// "FT232R", "FT-X", or "?" for an unknown chip.
const char* AdapterChipName(AdapterChip chip);

// Pin-function codes in I/O mode, the one that CBUS bit-bang drives.
inline constexpr std::uint8_t kFt232rCbusIo = 0x0A;
inline constexpr std::uint8_t kFtxCbusIo = 0x08;

// The EEPROM word that holds CBUS2 and CBUS3 (FT232R: byte 0x15, both nibbles; FT-X: bytes
// 0x1C and 0x1D), so the port search can check the pins with one read; 0 for an unknown chip.
unsigned CbusWordOffset(AdapterChip chip);
// CBUS2 and CBUS3 function codes from that word alone.
struct CbusPair {
    std::uint8_t cbus2 = 0;
    std::uint8_t cbus3 = 0;
};
CbusPair CbusPairFromWord(AdapterChip chip, std::uint16_t word);
bool CbusPairIsIo(AdapterChip chip, CbusPair pins);

// The name libftdi and the vendor's tools give a pin-function code ("I/O", "TXDEN", ...), or
// "0x%02X" for a code the chip does not define.
std::string CbusFunctionName(AdapterChip chip, std::uint8_t code);

// The checksum over the words the chip protects: start 0xAAAA, for every word but the last
// XOR it in and rotate left by one. FT232R: words 0x00-0x3E, kept in word 0x3F. FT-X: words
// 0x00-0x7E without its user area (words 0x12-0x3F), kept in word 0x7F.
std::uint16_t AdapterEepromChecksum(const AdapterEepromImage& image, AdapterChip chip);
unsigned ChecksumWordOffset(AdapterChip chip);
std::uint16_t EepromWord(const AdapterEepromImage& image, unsigned wordOffset);
void SetEepromWord(AdapterEepromImage& image, unsigned wordOffset, std::uint16_t value);

enum class AdapterVerdict {
    Ready,        // CBUS2 and CBUS3 in I/O mode, checksum valid
    NotSetUp,     // checksum valid, CBUS2 or CBUS3 in another mode
    Blank,        // the configuration area is erased (all 0xFF)
    BadChecksum,  // the stored checksum does not match: damaged or half-written
    UnknownChip,  // neither FT232R nor FT-X
};
// "ready", "not set up", "blank", "bad checksum", "unknown chip": fixed English words for
// --json and scripts.
const char* AdapterVerdictKey(AdapterVerdict verdict);

struct AdapterEepromReport {
    AdapterChip chip = AdapterChip::Unknown;
    std::uint8_t cbus2 = 0;
    std::uint8_t cbus3 = 0;
    bool cbus2Io = false;
    bool cbus3Io = false;
    std::uint16_t storedChecksum = 0;
    std::uint16_t computedChecksum = 0;
    std::string serial;  // from the serial-number string in the image; empty if none
    AdapterVerdict verdict = AdapterVerdict::UnknownChip;
};

AdapterEepromReport JudgeAdapterEeprom(const AdapterEepromImage& image, AdapterChip chip);

// The image with CBUS2 and CBUS3 in I/O mode and the checksum made valid again; every other
// byte as it was.
AdapterEepromImage WithCbusIo(const AdapterEepromImage& image, AdapterChip chip);

// Word offsets where `to` differs from `from`, ascending, leaving out the FT-X factory words
// 0x40-0x4F, which must never be written.
std::vector<unsigned> ChangedEepromWords(const AdapterEepromImage& from,
                                         const AdapterEepromImage& to, AdapterChip chip);
bool IsFactoryWord(AdapterChip chip, unsigned wordOffset);

// One looked-up line that says what is wrong with the adapter and how to fix it, for the
// port search and a connect without an answer; `portId` goes into the command it names.
std::string NotSetUpHint(std::uint32_t portId, AdapterChip chip, CbusPair pins);

}  // namespace ombrel
