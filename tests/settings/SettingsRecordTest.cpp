/*
 * Checks SettingsRecord's byte layout. A fresh record is all zero, each named getter and setter
 * reaches a fixed index, DynTime takes indices 1 and 2 high byte first, and the Output byte splits
 * into OutputFields parts that decode and encode both ways.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "settings/SettingsRecord.h"

namespace ombrel {
namespace {

TEST(SettingsRecordTest, StartsAllZero) {
    EXPECT_EQ(SettingsRecord().bytes(), SettingsRecord::Bytes{});
}

TEST(SettingsRecordTest, NamedFieldsSitAtTheirEepromAddresses) {
    SettingsRecord r;
    // Filling each byte with 0xA0 plus its index makes every getter's result name the index it
    // reads; Reaction reading 0xAF places it at index 15.
    for (std::size_t i = 0; i < SettingsRecord::kSize; ++i) {
        r[i] = static_cast<std::uint8_t>(0xA0 + i);
    }
    EXPECT_EQ(r.Output(), 0xA0);
    EXPECT_EQ(r.DynTime(), 0xA1A2);
    EXPECT_EQ(r.LED1Logic(), 0xA3);
    EXPECT_EQ(r.LED2Logic(), 0xA4);
    EXPECT_EQ(r.LED3Logic(), 0xA5);
    EXPECT_EQ(r.On(), 0xA6);
    EXPECT_EQ(r.Off(), 0xA7);
    EXPECT_EQ(r.Vibration(), 0xA8);
    EXPECT_EQ(r.LED1Bright(), 0xA9);
    EXPECT_EQ(r.LED2Bright(), 0xAA);
    EXPECT_EQ(r.LED3Bright(), 0xAB);
    EXPECT_EQ(r.FlashTime(), 0xAC);
    EXPECT_EQ(r.LG1(), 0xAD);
    EXPECT_EQ(r.LG2(), 0xAE);
    EXPECT_EQ(r.Reaction(), 0xAF);
    EXPECT_EQ(r[SettingsField::Reaction], 0xAF);

    SettingsRecord s;
    s.SetOutput(0xA0);
    s.SetDynTime(0xA1A2);
    s.SetLED1Logic(0xA3);
    s.SetLED2Logic(0xA4);
    s.SetLED3Logic(0xA5);
    s.SetOn(0xA6);
    s.SetOff(0xA7);
    s.SetVibration(0xA8);
    s.SetLED1Bright(0xA9);
    s.SetLED2Bright(0xAA);
    s.SetLED3Bright(0xAB);
    s.SetFlashTime(0xAC);
    s.SetLG1(0xAD);
    s.SetLG2(0xAE);
    s.SetReaction(0xAF);
    EXPECT_EQ(s, r);
}

TEST(SettingsRecordTest, DynTimeIsHighByteFirst) {
    SettingsRecord r;
    r.SetDynTime(150);
    EXPECT_EQ(r[1], 0x00);
    EXPECT_EQ(r[2], 0x96);
    // 5000 is 0x1388, so byte 1 holds 0x13 and byte 2 holds 0x88.
    r.SetDynTime(5000);
    EXPECT_EQ(r[1], 0x13);
    EXPECT_EQ(r[2], 0x88);
    EXPECT_EQ(r.DynTime(), 5000);
}

struct OutputCase {
    std::uint8_t byte;
    OutputFields parts;
};

// Layout shown by the cases: bits 0-1 hold the first part, bits 2-5 the second, bit 6 the first
// flag and bit 7 the second. 205 is 1 + 3·4 + 64 + 128.
TEST(SettingsRecordTest, OutputByteLayout) {
    const OutputCase cases[] = {
        {0x00, {0, 0, false, false}},  {129, {1, 0, false, true}},  // Dynamisch, NC (Öffner)
        {205, {1, 3, true, true}},                                  // 1 + 3 * 4 + 64 + 128
        {0x3C, {0, 15, false, false}},                              // delta digits fill bits 2-5
        {0x43, {3, 0, true, false}},                                // function 3 is kept as read
        {0xFF, {3, 15, true, true}},
    };
    for (const OutputCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.byte));
        EXPECT_EQ(OutputFields::Decode(c.byte), c.parts);
        EXPECT_EQ(c.parts.Encode(), c.byte);
        SettingsRecord r;
        r.SetOutputParts(c.parts);
        EXPECT_EQ(r.Output(), c.byte);
        EXPECT_EQ(r.OutputParts(), c.parts);
    }
}

// Encode masks each part to its bits: delta 16 loses its fifth bit and gives 0, 0x1F keeps 15 and
// gives 15·4 = 0x3C, and function 6 keeps its low two bits, 2.
TEST(SettingsRecordTest, OversizedPartsStayInTheirBits) {
    EXPECT_EQ((OutputFields{0, 16, false, false}.Encode()), 0x00);
    EXPECT_EQ((OutputFields{0, 0x1F, false, false}.Encode()), 0x3C);
    EXPECT_EQ((OutputFields{6, 0, false, false}.Encode()), 0x02);
}

}  // namespace
}  // namespace ombrel
