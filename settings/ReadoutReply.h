#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "settings/SettingsRecord.h"

namespace ombrel {

// The 42 bytes a unit answers to the read-out command (after the echo): its settings,
// calibration references, live levels, status bits and identity, closed by a check byte.
// Multi-byte values are unsigned, high byte first. The reply only decodes; whether its
// check byte fits is for the caller to ask (ChecksumOk) before trusting the rest.
class ReadoutReply {
public:
    static constexpr std::size_t kSize = 42;
    static constexpr std::size_t kReferenceCount = 3;

    static constexpr std::size_t kSettingsOffset = 0;
    static constexpr std::size_t kReferencesOffset = 16;
    static constexpr std::size_t kCounterOffset = 22;
    static constexpr std::size_t kTOffset = 26;
    static constexpr std::size_t kTKOffset = 28;
    static constexpr std::size_t kTempOffset = 30;
    static constexpr std::size_t kTonOffset = 32;
    static constexpr std::size_t kToffOffset = 34;
    static constexpr std::size_t kStatusOffset = 36;
    static constexpr std::size_t kFirmwareVersionOffset = 37;
    static constexpr std::size_t kUnitIdOffset = 38;
    static constexpr std::size_t kRequiredManagerVersionOffset = 40;
    static constexpr std::size_t kChecksumOffset = 41;

    // Bits of the status byte.
    static constexpr std::uint8_t kStatusInput1 = 0x01;
    static constexpr std::uint8_t kStatusInput2 = 0x02;
    static constexpr std::uint8_t kStatusLed1 = 0x04;
    static constexpr std::uint8_t kStatusLed2 = 0x08;
    static constexpr std::uint8_t kStatusLed3 = 0x10;
    static constexpr std::uint8_t kStatusButton = 0x20;
    static constexpr std::uint8_t kStatusOutput = 0x40;

    using Bytes = std::array<std::uint8_t, kSize>;

    ReadoutReply() = default;  // all zero
    explicit ReadoutReply(const Bytes& bytes) : bytes_(bytes) {}
    // A reply only from exactly 42 bytes; a short (or long) answer gives none.
    static std::optional<ReadoutReply> FromBytes(std::span<const std::uint8_t> bytes);

    const Bytes& bytes() const { return bytes_; }

    SettingsRecord Settings() const;

    // Reference level k (0-2, one per reaction speed); k above 2 reads the last one.
    std::uint16_t Reference(std::size_t k) const;
    // True when any byte of the three references is 0xFF.
    bool NeedsCalibration() const;
    // The reference of the unit's own reaction speed (byte 15). The reply holds only three
    // references; a `Reaction` above 2, which no unit should report, takes the last one,
    // just as the window shows such a value as its last reaction item.
    std::size_t ReferenceIndex() const;
    std::uint16_t Tref() const { return Reference(ReferenceIndex()); }

    std::uint32_t Counter() const;
    std::uint16_t T() const { return Word(kTOffset); }
    std::uint16_t TK() const { return Word(kTKOffset); }
    std::uint16_t Temp() const { return Word(kTempOffset); }
    std::uint16_t Ton() const { return Word(kTonOffset); }
    std::uint16_t Toff() const { return Word(kToffOffset); }

    std::uint8_t Status() const { return bytes_[kStatusOffset]; }
    bool StatusBit(std::uint8_t mask) const { return (Status() & mask) != 0; }

    std::uint8_t FirmwareVersion() const { return bytes_[kFirmwareVersionOffset]; }
    std::uint16_t UnitId() const { return Word(kUnitIdOffset); }
    std::uint8_t RequiredManagerVersion() const { return bytes_[kRequiredManagerVersionOffset]; }

    std::uint8_t Checksum() const { return bytes_[kChecksumOffset]; }
    // The 8-bit sum of bytes 0-40, what the check byte should hold.
    std::uint8_t ComputedChecksum() const;
    bool ChecksumOk() const { return ComputedChecksum() == Checksum(); }

private:
    std::uint16_t Word(std::size_t offset) const {
        return static_cast<std::uint16_t>((bytes_[offset] << 8) | bytes_[offset + 1]);
    }
    Bytes bytes_{};
};

}  // namespace ombrel
