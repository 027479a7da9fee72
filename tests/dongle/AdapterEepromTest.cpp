// The adapter chip's own EEPROM: verdicts, pin names, checksum, the patch.
#include <gtest/gtest.h>

#include <map>

#include "dongle/AdapterEeprom.h"

namespace ombrel {
namespace {

using Words = std::map<unsigned, std::uint16_t>;

AdapterEepromImage ImageOf(const Words& words, std::uint8_t fill = 0x00) {
    AdapterEepromImage image;
    image.fill(fill);
    for (const auto& [offset, value] : words) SetEepromWord(image, offset, value);
    return image;
}

// FT232R: serial "A1" at byte 0x18 (pointer 0x98, length 6), CBUS word 0x0A, checksum in
// word 0x3F. Worked by hand: word i is XORed in and then rotated (63 - i) times, the seed
// 63 times, all mod 16 bits: seed rotl(AAAA,15) = 5555; w09 0698 rotl 6 = A601; w0C 0306
// rotl 3 = 1830; w0D 0041 rotl 2 = 0104; w0E 0031 rotl 1 = 0062; together EA02. CBUS word
// 0x0A rotl 5: factory 1000 (CBUS2 TXDEN, CBUS3 PWREN) -> 0002, sum EA00; set up AA00 ->
// 4015, sum AA17; CBUS2 only (1A00) -> 4003, sum AA01.
Words Ft232r(std::uint16_t cbusWord, std::uint16_t checksum) {
    return {{0x09, 0x0698},   {0x0C, 0x0306},   {0x0D, 0x0041}, {0x0E, 0x0031},
            {0x0A, cbusWord}, {0x3F, checksum}, {0x43, 0x1234}, {0x44, 0x5678}};
}

// FT-X: CBUS2/CBUS3 in word 0x0E, the user area (words 0x12-0x3F) outside the sum, the
// factory words 0x40-0x4F inside it, checksum in word 0x7F. 81 words are summed; word i
// below 0x12 is rotated (0x12 - i) + 63 times, word i from 0x40 on (0x7F - i) times. Seed
// rotl(AAAA,81%16=1) = 5555; w43 1234 rotl 12 = 4123; w44 5678 rotl 11 = C2B3; w0E rotl 3:
// factory 0509 (TXDEN, SLEEP) -> 2848, sum FE8D; set up 0808 -> 4040, sum 9685.
Words Ftx(std::uint16_t cbusWord, std::uint16_t checksum) {
    return {{0x0E, cbusWord}, {0x20, 0xBEEF}, {0x43, 0x1234}, {0x44, 0x5678}, {0x7F, checksum}};
}

TEST(AdapterEepromTest, VerdictsAndPinFunctionsOfKnownImages) {
    struct Case {
        const char* name;
        AdapterEepromImage image;
        std::uint16_t bcdDevice;
        AdapterVerdict verdict;
        const char* cbus2;
        const char* cbus3;
        std::uint16_t computed;
    };
    Words userAreaChanged = Ftx(0x0808, 0x9685);
    userAreaChanged[0x30] = 0x1357;
    const Case cases[] = {
        {"FT232R factory", ImageOf(Ft232r(0x1000, 0xEA00)), 0x0600, AdapterVerdict::NotSetUp,
         "TXDEN", "PWREN", 0xEA00},
        {"FT232R set up", ImageOf(Ft232r(0xAA00, 0xAA17)), 0x0600, AdapterVerdict::Ready, "I/O",
         "I/O", 0xAA17},
        {"FT232R CBUS2 only", ImageOf(Ft232r(0x1A00, 0xAA01)), 0x0600, AdapterVerdict::NotSetUp,
         "I/O", "PWREN", 0xAA01},
        {"FT232R bad checksum", ImageOf(Ft232r(0xAA00, 0xAA16)), 0x0600,
         AdapterVerdict::BadChecksum, "I/O", "I/O", 0xAA17},
        {"FT232R blank", ImageOf({{0x43, 0x1234}}, 0xFF), 0x0600, AdapterVerdict::Blank, "0x0F",
         "0x0F", 0},
        {"FT-X factory", ImageOf(Ftx(0x0509, 0xFE8D)), 0x1000, AdapterVerdict::NotSetUp, "TXDEN",
         "SLEEP", 0xFE8D},
        {"FT-X set up", ImageOf(Ftx(0x0808, 0x9685)), 0x1000, AdapterVerdict::Ready, "I/O", "I/O",
         0x9685},
        {"FT-X user area is not summed", ImageOf(userAreaChanged), 0x1000, AdapterVerdict::Ready,
         "I/O", "I/O", 0x9685},
        {"FT-X bad checksum", ImageOf(Ftx(0x0808, 0x9684)), 0x1000, AdapterVerdict::BadChecksum,
         "I/O", "I/O", 0x9685},
        {"FT2232H", ImageOf(Ft232r(0xAA00, 0xAA17)), 0x0700, AdapterVerdict::UnknownChip, "", "",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AdapterChip chip = AdapterChipFromBcdDevice(c.bcdDevice);
        const AdapterEepromReport r = JudgeAdapterEeprom(c.image, chip);
        EXPECT_EQ(r.verdict, c.verdict);
        if (c.verdict == AdapterVerdict::UnknownChip) continue;
        EXPECT_EQ(CbusFunctionName(chip, r.cbus2), c.cbus2);
        EXPECT_EQ(CbusFunctionName(chip, r.cbus3), c.cbus3);
        if (c.computed != 0) {
            EXPECT_EQ(r.computedChecksum, c.computed);
        }
    }
}

TEST(AdapterEepromTest, SerialComesFromItsStringDescriptor) {
    EXPECT_EQ(JudgeAdapterEeprom(ImageOf(Ft232r(0x1000, 0xEA00)), AdapterChip::FT232R).serial,
              "A1");
    // A pointer at something that is not a string descriptor gives no serial.
    EXPECT_EQ(JudgeAdapterEeprom(ImageOf(Ftx(0x0509, 0xFE8D)), AdapterChip::FTX).serial, "");
}

TEST(AdapterEepromTest, SettingUpChangesThePinByteAndTheChecksumOnly) {
    const AdapterEepromImage r = ImageOf(Ft232r(0x1000, 0xEA00));
    const AdapterEepromImage rUp = WithCbusIo(r, AdapterChip::FT232R);
    EXPECT_EQ(rUp, ImageOf(Ft232r(0xAA00, 0xAA17)));
    EXPECT_EQ(ChangedEepromWords(r, rUp, AdapterChip::FT232R), (std::vector<unsigned>{0x0A, 0x3F}));

    const AdapterEepromImage x = ImageOf(Ftx(0x0509, 0xFE8D));
    const AdapterEepromImage xUp = WithCbusIo(x, AdapterChip::FTX);
    EXPECT_EQ(xUp, ImageOf(Ftx(0x0808, 0x9685)));
    EXPECT_EQ(ChangedEepromWords(x, xUp, AdapterChip::FTX), (std::vector<unsigned>{0x0E, 0x7F}));
}

TEST(AdapterEepromTest, TheFtxFactoryWordsAreNeverAmongTheWordsToWrite) {
    const AdapterEepromImage x = ImageOf(Ftx(0x0509, 0xFE8D));
    AdapterEepromImage other = x;
    SetEepromWord(other, 0x40, 0x0001);
    SetEepromWord(other, 0x4F, 0x0001);
    SetEepromWord(other, 0x50, 0x0001);
    EXPECT_EQ(ChangedEepromWords(x, other, AdapterChip::FTX), std::vector<unsigned>{0x50});
    // On the FT232R those offsets are ordinary words.
    EXPECT_EQ(ChangedEepromWords(x, other, AdapterChip::FT232R),
              (std::vector<unsigned>{0x40, 0x4F, 0x50}));
}

TEST(AdapterEepromTest, TheCbusWordAloneTellsWhetherThePinsAreIo) {
    EXPECT_TRUE(CbusPairIsIo(AdapterChip::FT232R, CbusPairFromWord(AdapterChip::FT232R, 0xAA23)));
    EXPECT_FALSE(CbusPairIsIo(AdapterChip::FT232R, CbusPairFromWord(AdapterChip::FT232R, 0x1023)));
    EXPECT_TRUE(CbusPairIsIo(AdapterChip::FTX, CbusPairFromWord(AdapterChip::FTX, 0x0808)));
    EXPECT_FALSE(CbusPairIsIo(AdapterChip::FTX, CbusPairFromWord(AdapterChip::FTX, 0x0809)));
    EXPECT_EQ(NotSetUpHint(3166202780u, AdapterChip::FT232R, {0x00, 0x01}),
              "Adapter 3166202780: CBUS2/CBUS3 sind TXDEN/PWREN statt I/O; so kann das Programm "
              "das Gerät nicht schalten. Abhilfe: \"ombrel adapter setup --port 3166202780\".");
}

}  // namespace
}  // namespace ombrel
