#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace ombrel {

// EEPROM address of each field of the unit's settings; the names are those of the settings
// file's keys. DynTime spans two bytes: the high byte here, the low byte at DynTime + 1.
enum class SettingsField : std::uint8_t {
    Output = 0,
    DynTime = 1,
    LED1Logic = 3,
    LED2Logic = 4,
    LED3Logic = 5,
    On = 6,
    Off = 7,
    Vibration = 8,
    LED1Bright = 9,
    LED2Bright = 10,
    LED3Bright = 11,
    FlashTime = 12,
    LG1 = 13,
    LG2 = 14,
    Reaction = 15,
};

// Byte 0 (`Output`): output function in bits 0-1, delta digits in bits 2-5, dynamic button
// evaluation in bit 6, output logic in bit 7.
namespace output_bits {
inline constexpr std::uint8_t kFunctionMask = 0x03;
inline constexpr std::uint8_t kDeltaDigitsMask = 0x3C;
inline constexpr int kDeltaDigitsShift = 2;
inline constexpr std::uint8_t kDynamicButtonEvaluation = 0x40;
inline constexpr std::uint8_t kNormallyClosed = 0x80;
}  // namespace output_bits

// Values of the output function (bits 0-1 of `Output`). A unit may report 3, which no
// window control has; it is kept as read.
enum class OutputFunction : std::uint8_t { Statisch = 0, Dynamisch = 1, FlipFlop = 2 };

// Byte 0 taken apart and put together again.
struct OutputFields {
    std::uint8_t function = 0;     // 0-3; see OutputFunction
    std::uint8_t deltaDigits = 0;  // 0-15
    bool dynamicButtonEvaluation = false;
    bool normallyClosed = false;  // output logic "NC (Öffner)"; false is "NO (Schließer)"

    static constexpr OutputFields Decode(std::uint8_t output) {
        return {static_cast<std::uint8_t>(output & output_bits::kFunctionMask),
                static_cast<std::uint8_t>((output & output_bits::kDeltaDigitsMask) >>
                                          output_bits::kDeltaDigitsShift),
                (output & output_bits::kDynamicButtonEvaluation) != 0,
                (output & output_bits::kNormallyClosed) != 0};
    }
    // Each part is cut to its own bits, so delta digits never spill into bits 6 and 7.
    constexpr std::uint8_t Encode() const {
        return static_cast<std::uint8_t>(
            (function & output_bits::kFunctionMask) |
            ((deltaDigits << output_bits::kDeltaDigitsShift) & output_bits::kDeltaDigitsMask) |
            (dynamicButtonEvaluation ? output_bits::kDynamicButtonEvaluation : 0) |
            (normallyClosed ? output_bits::kNormallyClosed : 0));
    }
    friend constexpr bool operator==(const OutputFields&, const OutputFields&) = default;
};

// The unit's 16 setting bytes; the index of a byte is its EEPROM address. All zero when
// constructed. Bytes hold whatever the unit or a file delivered; the window's controls, not
// this type, bring values into their ranges.
class SettingsRecord {
public:
    static constexpr std::size_t kSize = 16;
    // Bits of LED1Logic..LED3Logic: one per state row, row 7 being the blink row.
    static constexpr int kColourRows = 8;
    // Bits of LG1 and LG2: state rows 0-6; bit 7 is not used.
    static constexpr int kLedRowStates = 7;
    using Bytes = std::array<std::uint8_t, kSize>;

    constexpr SettingsRecord() = default;
    constexpr explicit SettingsRecord(const Bytes& bytes) : bytes_(bytes) {}

    // Unchecked, like std::array: index 0-15.
    constexpr std::uint8_t operator[](std::size_t address) const { return bytes_[address]; }
    constexpr std::uint8_t& operator[](std::size_t address) { return bytes_[address]; }
    constexpr std::uint8_t operator[](SettingsField f) const { return bytes_[Index(f)]; }
    constexpr std::uint8_t& operator[](SettingsField f) { return bytes_[Index(f)]; }

    constexpr const Bytes& bytes() const { return bytes_; }
    constexpr const std::uint8_t* data() const { return bytes_.data(); }

    constexpr std::uint8_t Output() const { return (*this)[SettingsField::Output]; }
    constexpr void SetOutput(std::uint8_t v) { (*this)[SettingsField::Output] = v; }
    constexpr OutputFields OutputParts() const { return OutputFields::Decode(Output()); }
    constexpr void SetOutputParts(const OutputFields& parts) { SetOutput(parts.Encode()); }

    // Milliseconds, high byte first in the record.
    std::uint16_t DynTime() const;
    void SetDynTime(std::uint16_t ms);

    constexpr std::uint8_t LED1Logic() const { return (*this)[SettingsField::LED1Logic]; }
    constexpr void SetLED1Logic(std::uint8_t v) { (*this)[SettingsField::LED1Logic] = v; }
    constexpr std::uint8_t LED2Logic() const { return (*this)[SettingsField::LED2Logic]; }
    constexpr void SetLED2Logic(std::uint8_t v) { (*this)[SettingsField::LED2Logic] = v; }
    constexpr std::uint8_t LED3Logic() const { return (*this)[SettingsField::LED3Logic]; }
    constexpr void SetLED3Logic(std::uint8_t v) { (*this)[SettingsField::LED3Logic] = v; }
    constexpr std::uint8_t On() const { return (*this)[SettingsField::On]; }
    constexpr void SetOn(std::uint8_t v) { (*this)[SettingsField::On] = v; }
    constexpr std::uint8_t Off() const { return (*this)[SettingsField::Off]; }
    constexpr void SetOff(std::uint8_t v) { (*this)[SettingsField::Off] = v; }
    constexpr std::uint8_t Vibration() const { return (*this)[SettingsField::Vibration]; }
    constexpr void SetVibration(std::uint8_t v) { (*this)[SettingsField::Vibration] = v; }
    constexpr std::uint8_t LED1Bright() const { return (*this)[SettingsField::LED1Bright]; }
    constexpr void SetLED1Bright(std::uint8_t v) { (*this)[SettingsField::LED1Bright] = v; }
    constexpr std::uint8_t LED2Bright() const { return (*this)[SettingsField::LED2Bright]; }
    constexpr void SetLED2Bright(std::uint8_t v) { (*this)[SettingsField::LED2Bright] = v; }
    constexpr std::uint8_t LED3Bright() const { return (*this)[SettingsField::LED3Bright]; }
    constexpr void SetLED3Bright(std::uint8_t v) { (*this)[SettingsField::LED3Bright] = v; }
    constexpr std::uint8_t FlashTime() const { return (*this)[SettingsField::FlashTime]; }
    constexpr void SetFlashTime(std::uint8_t v) { (*this)[SettingsField::FlashTime] = v; }
    constexpr std::uint8_t LG1() const { return (*this)[SettingsField::LG1]; }
    constexpr void SetLG1(std::uint8_t v) { (*this)[SettingsField::LG1] = v; }
    constexpr std::uint8_t LG2() const { return (*this)[SettingsField::LG2]; }
    constexpr void SetLG2(std::uint8_t v) { (*this)[SettingsField::LG2] = v; }
    constexpr std::uint8_t Reaction() const { return (*this)[SettingsField::Reaction]; }
    constexpr void SetReaction(std::uint8_t v) { (*this)[SettingsField::Reaction] = v; }

    // Bit `row` of a state-row byte (LED1Logic..LED3Logic, LG1, LG2).
    static constexpr bool RowBit(std::uint8_t rows, int row) { return ((rows >> row) & 1) != 0; }

    friend constexpr bool operator==(const SettingsRecord&, const SettingsRecord&) = default;

private:
    static constexpr std::size_t Index(SettingsField f) { return static_cast<std::size_t>(f); }
    Bytes bytes_{};
};

}  // namespace ombrel
