/*
 * Checks how ReadoutReply decodes a unit's 42-byte answer. SampleAnswer builds one answer with the
 * settings bytes first, then big-endian references, counter and measurements, and a check byte at
 * index 41; each test changes a copy of it. The tests cover where every field sits, which
 * reference Tref picks for a reaction value, the byte-sum check, the 0xFF marker for an
 * uncalibrated unit, and the only length FromBytes accepts.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

#include "settings/ReadoutReply.h"

namespace ombrel {
namespace {

// A calibrated unit's answer with distinct values everywhere and a fitting check byte.
ReadoutReply::Bytes SampleAnswer(std::uint8_t reaction) {
    // Bytes 0-15 get 0x10 upward so each settings index reads back as its own value; byte 15 is
    // then replaced by the reaction, leaving Settings()[14] at 0x1E.
    ReadoutReply::Bytes b{};
    for (std::size_t i = 0; i < 16; ++i) b[i] = static_cast<std::uint8_t>(0x10 + i);
    b[15] = reaction;
    const std::uint8_t rest[] = {
        0x40, 0x60, 0x38, 0xE0, 0x3E, 0x12,  // references 16480, 14560, 15890
        0x01, 0x02, 0x03, 0x04,              // counter
        0x12, 0x34,                          // T
        0x3F, 0x70,                          // TK 16240
        0x00, 0x19,                          // Temp 25
        0x3B, 0x60,                          // Ton 15200
        0x3C, 0xF0,                          // Toff 15600
        0x45,                                // status
        53,                                  // firmware V5.3
        0x13, 0x89,                          // ID 5001
        52,                                  // needs manager V5.2
    };
    // The 25 bytes of rest fill indices 16 through 40, so only the check byte at 41 is left.
    std::copy(std::begin(rest), std::end(rest), b.begin() + 16);
    // The sum runs in unsigned int and is cut to its low 8 bits only at the end, the same rule the
    // ChecksumIsTheByteSumOfTheFirst41 test pins down.
    b[41] = static_cast<std::uint8_t>(std::accumulate(b.begin(), b.begin() + 41, 0u) & 0xFF);
    return b;
}

TEST(ReadoutReplyTest, DecodesEveryField) {
    const ReadoutReply reply(SampleAnswer(1));
    EXPECT_TRUE(reply.ChecksumOk());
    EXPECT_EQ(reply.Settings()[0], 0x10);
    EXPECT_EQ(reply.Settings()[14], 0x1E);
    EXPECT_EQ(reply.Settings().Reaction(), 1);
    // Each reference is two bytes high first: 0x40, 0x60 gives 0x4060 = 16480.
    EXPECT_EQ(reply.Reference(0), 16480);
    EXPECT_EQ(reply.Reference(1), 14560);
    EXPECT_EQ(reply.Reference(2), 15890);
    EXPECT_FALSE(reply.NeedsCalibration());
    // Four bytes, high first, make the counter 0x01020304.
    EXPECT_EQ(reply.Counter(), 0x01020304u);
    EXPECT_EQ(reply.T(), 0x1234);
    EXPECT_EQ(reply.TK(), 16240);
    EXPECT_EQ(reply.Temp(), 25);
    EXPECT_EQ(reply.Ton(), 15200);
    EXPECT_EQ(reply.Toff(), 15600);
    EXPECT_EQ(reply.Status(), 0x45);
    EXPECT_TRUE(reply.StatusBit(ReadoutReply::kStatusInput1));
    EXPECT_FALSE(reply.StatusBit(ReadoutReply::kStatusInput2));
    EXPECT_TRUE(reply.StatusBit(ReadoutReply::kStatusLed1));
    EXPECT_TRUE(reply.StatusBit(ReadoutReply::kStatusOutput));
    EXPECT_FALSE(reply.StatusBit(ReadoutReply::kStatusButton));
    EXPECT_EQ(reply.FirmwareVersion(), 53);
    EXPECT_EQ(reply.UnitId(), 5001);
    EXPECT_EQ(reply.RequiredManagerVersion(), 52);
}

// Reactions 0, 1 and 2 pick the reference of that index; 3 and 0xFF both fall back to index 2, so
// Tref is always one of the three references.
TEST(ReadoutReplyTest, TrefFollowsTheUnitsReactionAndNeverLeavesTheReferences) {
    const struct {
        std::uint8_t reaction;
        std::size_t index;
        std::uint16_t tref;
    } cases[] = {
        {0, 0, 16480}, {1, 1, 14560}, {2, 2, 15890}, {3, 2, 15890}, {0xFF, 2, 15890},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.reaction));
        const ReadoutReply reply(SampleAnswer(c.reaction));
        EXPECT_EQ(reply.ReferenceIndex(), c.index);
        EXPECT_EQ(reply.Tref(), c.tref);
    }
    // An index past the last reference also reads reference 2.
    EXPECT_EQ(ReadoutReply(SampleAnswer(0)).Reference(7), 15890);
}

TEST(ReadoutReplyTest, ChecksumIsTheByteSumOfTheFirst41) {
    ReadoutReply::Bytes allFf;
    allFf.fill(0xFF);
    allFf[41] = static_cast<std::uint8_t>((41 * 0xFF) & 0xFF);  // 0xD7: wraps many times
    ReadoutReply::Bytes wrongLast = SampleAnswer(0);
    wrongLast[41] ^= 0x01;
    ReadoutReply::Bytes wrongData = SampleAnswer(0);
    wrongData[40] = static_cast<std::uint8_t>(wrongData[40] + 1);

    // An all-zero answer passes, because its sum 0 matches its zero check byte; flipping one bit
    // of the check byte or raising a data byte by one breaks the match.
    const struct {
        const char* name;
        ReadoutReply::Bytes bytes;
        bool ok;
    } cases[] = {
        {"sample", SampleAnswer(2), true},
        {"all zero", ReadoutReply::Bytes{}, true},
        {"all 0xFF", allFf, true},
        {"check byte off by one", wrongLast, false},
        {"data byte changed", wrongData, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadoutReply(c.bytes).ChecksumOk(), c.ok);
    }
}

TEST(ReadoutReplyTest, AnyFfReferenceByteMeansUncalibrated) {
    for (std::size_t i = 16; i <= 21; ++i) {
        ReadoutReply::Bytes b = SampleAnswer(0);
        b[i] = 0xFF;
        EXPECT_TRUE(ReadoutReply(b).NeedsCalibration()) << i;
    }
    // 0xFF in byte 15 (reaction) or byte 22 (counter) does not count, so only bytes 16-21 are
    // looked at.
    ReadoutReply::Bytes b = SampleAnswer(0);
    b[15] = 0xFF;
    b[22] = 0xFF;
    EXPECT_FALSE(ReadoutReply(b).NeedsCalibration());
}

TEST(ReadoutReplyTest, OnlyExactly42BytesMakeAReply) {
    const auto full = SampleAnswer(0);
    const std::vector<std::uint8_t> bytes(full.begin(), full.end());
    // 41 bytes and an empty span are both refused.
    EXPECT_FALSE(ReadoutReply::FromBytes(std::span(bytes).first(41)));
    EXPECT_FALSE(ReadoutReply::FromBytes({}));
    const auto reply = ReadoutReply::FromBytes(bytes);
    ASSERT_TRUE(reply);
    // An accepted reply keeps the 42 bytes exactly as given.
    EXPECT_EQ(reply->bytes(), full);
}

}  // namespace
}  // namespace ombrel
