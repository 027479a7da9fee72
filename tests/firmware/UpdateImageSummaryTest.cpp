#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "firmware/UpdateCommand.h"
#include "support/HexRecords.h"
#include "support/TempDir.h"

namespace ombrel {
namespace {

using testing::HexRecord;

std::string Data(std::uint16_t offset, const std::vector<std::uint8_t>& bytes) {
    return HexRecord(0x00, offset, bytes) + "\n";
}
// Sets the upper 16 bits of the addresses that follow.
std::string Upper(std::uint16_t upper) {
    return HexRecord(
               0x04, 0,
               {static_cast<std::uint8_t>(upper >> 8), static_cast<std::uint8_t>(upper & 0xFF)}) +
           "\n";
}
const std::string kEof = ":00000001FF\n";

std::vector<std::uint8_t> Bytes(std::size_t n, std::uint8_t value) {
    return std::vector<std::uint8_t>(n, value);
}

// A program that fills the whole program region, 0x0000-0x39FF, with a pattern free of 0xFF.
std::vector<std::uint8_t> FullProgram() {
    std::vector<std::uint8_t> bytes(0x3A00);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i % 251);
    return bytes;
}

struct SummaryCase {
    const char* name;
    std::string text;
    ImageRead read;
    std::uint32_t highestAddress;
    int blocks;
    HexDropCounts dropped;
    std::string hexError = "";
};

const SummaryCase kSummaryCases[] = {
    {"WholeProgramRegion", testing::HexFile(FullProgram()), ImageRead::Ok, 0x39FF, 232, {0, 0}},
    {"LastProgramByteOnly", Data(0x39FF, {0x12}) + kEof, ImageRead::Ok, 0x39FF, 232, {0, 0}},
    {"OneByteAtLastAddressOfBlock0", Data(0x003F, {0x12}) + kEof, ImageRead::Ok, 0x3F, 1, {0, 0}},
    {"OneByteAtFirstAddressOfBlock1", Data(0x0040, {0x12}) + kEof, ImageRead::Ok, 0x40, 2, {0, 0}},
    {"NoRecordsAtAll", kEof, ImageRead::NoProgramData, 0, 0, {0, 0}},
    // The upper region takes its records; they are not sent, but not dropped either.
    {"UpperRegionOnly",
     Data(0x3A00, Bytes(16, 0x12)) + Data(0x3FFF, {0x34}) + kEof,
     ImageRead::NoProgramData,
     0,
     0,
     {0, 0}},
    {"RecordAt4000IsOutside",
     Data(0x4000, {0x12}) + Data(0x0010, {0x34}) + kEof,
     ImageRead::Ok,
     0x10,
     1,
     {1, 0}},
    // 0x10000 and up lie above both regions; back at 0x0000 the records count again.
    {"ExtendedLinearAddressAbove64K",
     Upper(0x0001) + Data(0x0000, Bytes(4, 0x12)) + Data(0x0100, {0x34}) + Upper(0x0000) +
         Data(0x0100, {0x56}) + kEof,
     ImageRead::Ok,
     0x100,
     5,
     {2, 0}},
    {"StraddlingProgramEnd",
     Data(0x39F8, Bytes(16, 0x12)) + kEof,
     ImageRead::NoProgramData,
     0,
     0,
     {0, 1}},
    {"StraddlingUpperEnd",
     Data(0x3FF8, Bytes(16, 0x12)) + Data(0x0000, {0x34}) + kEof,
     ImageRead::Ok,
     0x0,
     1,
     {0, 1}},
    // 0x1234 / 64 = 72 rest 52: blocks 0 to 72.
    {"BothKindsMixedWithProgramData",
     Data(0x3FF8, Bytes(16, 0x12)) + Data(0x4000, {0x12}) + Data(0x1234, {0x56}) +
         Data(0x39F8, Bytes(9, 0x12)) + Data(0x8000, Bytes(3, 0x12)) + kEof,
     ImageRead::Ok,
     0x1234,
     73,
     {2, 2}},
    // Nothing in them to drop, wherever they lie.
    {"DataRecordsWithoutBytesAreNotCounted",
     Data(0x4000, {}) + Data(0x39FF, {}) + Data(0x0080, {}) + kEof,
     ImageRead::NoProgramData,
     0,
     0,
     {0, 0}},
    {"CountsUpToTheBadLine",
     Data(0x4000, {0x12}) + Data(0x39F8, Bytes(16, 0x12)) + Data(0x0000, {0x34}) + "junk\n" +
         Data(0x4000, {0x12}) + kEof,
     ImageRead::NotHex,
     0,
     0,
     {1, 1},
     "hex2bin error: bad record format"},
    {"ChecksumErrorMessage",
     ":0300300002337A1F\n" + kEof,
     ImageRead::NotHex,
     0,
     0,
     {0, 0},
     "hex2bin error: crc checksum error"},
};

void PrintTo(const SummaryCase& c, std::ostream* os) {
    *os << c.name;
}

class ImageSummaryTable : public ::testing::TestWithParam<SummaryCase> {};

TEST_P(ImageSummaryTable, ReportsWhatTheUpdateWouldSend) {
    const SummaryCase& c = GetParam();
    testing::TempDir dir;
    dir.write("image.hex", c.text);

    UpdateImage image;
    const ImageSummary summary = SummariseUpdateImage(dir.path("image.hex"), image);

    EXPECT_EQ(summary.read, c.read);
    EXPECT_EQ(summary.highestAddress, c.highestAddress);
    EXPECT_EQ(summary.blocks, c.blocks);
    EXPECT_EQ(summary.dropped.outsideRegions, c.dropped.outsideRegions);
    EXPECT_EQ(summary.dropped.pastRegionEnd, c.dropped.pastRegionEnd);
    EXPECT_EQ(summary.hexError, c.hexError);

    // The update reads the file the same way.
    UpdateImage again;
    EXPECT_EQ(ReadUpdateImage(dir.path("image.hex"), again), c.read);
    EXPECT_EQ(again.program().buffer, image.program().buffer);
    EXPECT_EQ(again.program().highest, image.program().highest);
}

INSTANTIATE_TEST_SUITE_P(Files, ImageSummaryTable, ::testing::ValuesIn(kSummaryCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ImageSummaryTest, MissingFileCannotBeOpened) {
    testing::TempDir dir;
    UpdateImage image;
    const ImageSummary summary = SummariseUpdateImage(dir.path("absent.hex"), image);
    EXPECT_EQ(summary.read, ImageRead::CannotOpen);
    EXPECT_EQ(summary.blocks, 0);
    EXPECT_EQ(summary.dropped, (HexDropCounts{0, 0}));
    EXPECT_EQ(summary.hexError, "");
}

// File names are UTF-8; on Windows they must reach the file system as wide characters.
TEST(ImageSummaryTest, FileNameWithUmlautsIsRead) {
    testing::TempDir dir;
    dir.write("Gerät Übersicht ß.hex", Data(0x0040, {0x3C}) + kEof);
    UpdateImage image;
    EXPECT_EQ(ReadUpdateImage(dir.path("Gerät Übersicht ß.hex"), image), ImageRead::Ok);
    EXPECT_EQ(image.program().highest, 0x0040u);
}

TEST(ProgramImageBytesTest, HoldsTheRecordsAndErasedBytesElsewhere) {
    testing::TempDir dir;
    dir.write("image.hex", Data(0x0000, {0x01, 0x02}) + Data(0x0041, {0xAA, 0x00, 0xCC}) +
                               Data(0x1FFF, {0x5A}) + Data(0x39FF, {0x77}) +
                               // dropped, and the upper region is not part of the program
                               Data(0x39F8, Bytes(16, 0x00)) + Data(0x3A00, {0x99}) + kEof);
    UpdateImage image;
    ASSERT_EQ(ReadUpdateImage(dir.path("image.hex"), image), ImageRead::Ok);

    std::vector<std::uint8_t> expected(14848, 0xFF);
    expected[0x0000] = 0x01;
    expected[0x0001] = 0x02;
    expected[0x0041] = 0xAA;
    expected[0x0042] = 0x00;
    expected[0x0043] = 0xCC;
    expected[0x1FFF] = 0x5A;
    expected[0x39FF] = 0x77;
    EXPECT_EQ(ProgramImageBytes(image), expected);
}

TEST(ProgramImageBytesTest, PartialProgramIsErasedAboveItsLastBlock) {
    testing::TempDir dir;
    dir.write("image.hex", Data(0x0040, {0x3C}) + kEof);
    UpdateImage image;
    ASSERT_EQ(ReadUpdateImage(dir.path("image.hex"), image), ImageRead::Ok);

    std::vector<std::uint8_t> expected(14848, 0xFF);
    expected[0x0040] = 0x3C;
    EXPECT_EQ(ProgramImageBytes(image), expected);
}

TEST(ProgramImageBytesTest, WholeProgramComesBackUnchanged) {
    testing::TempDir dir;
    dir.write("image.hex", testing::HexFile(FullProgram()));
    UpdateImage image;
    ASSERT_EQ(ReadUpdateImage(dir.path("image.hex"), image), ImageRead::Ok);
    const std::vector<std::uint8_t> bytes = ProgramImageBytes(image);
    ASSERT_EQ(bytes.size(), 14848u);
    EXPECT_EQ(bytes, FullProgram());
}

}  // namespace
}  // namespace ombrel
