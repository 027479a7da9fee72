#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "firmware/Hex2Bin.h"
#include "firmware/HexRegion.h"
#include "support/HexRecords.h"

namespace ombrel {
namespace {

// A record line with a correct checksum, upper-case, without line end.
std::string Record(std::uint8_t type, std::uint16_t offset, const std::vector<std::uint8_t>& data) {
    return testing::HexRecord(type, offset, data);
}

std::string Data(std::uint16_t offset, const std::vector<std::uint8_t>& data) {
    return Record(0x00, offset, data);
}

// n bytes counting up from `first`.
std::vector<std::uint8_t> Counting(std::size_t n, std::uint8_t first = 0) {
    std::vector<std::uint8_t> bytes(n);
    for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(first + i);
    return bytes;
}

const std::string kEof = ":00000001FF\n";
const std::string kLine30 = ":0300300002337A1E";  // 02 33 7A at 0x0030..0x0032
const std::string kBadFormat = "hex2bin error: bad record format";
const std::string kTooShort = "hex2bin error: record length too short";
const std::string kChecksum = "hex2bin error: crc checksum error";

struct Write {
    std::uint32_t address;
    std::vector<std::uint8_t> bytes;
};
struct Marks {
    std::uint32_t lowest;
    std::uint32_t highest;
};
// The image of the update command: program region and upper region, 0xFF-filled.
constexpr std::uint32_t kSplit = 0x3A00;
constexpr std::uint32_t kImageEnd = 0x4000;
constexpr Marks kUntouchedProgram = {kSplit - 1, 0x0000};
constexpr Marks kUntouchedUpper = {kImageEnd - 1, kSplit};

struct Case {
    const char* name;
    std::string text;
    int result;
    std::string message;  // empty: no message
    std::vector<Write> writes = {};
    Marks program = kUntouchedProgram;
    Marks upper = kUntouchedUpper;
};

const std::vector<std::uint8_t> k30 = {0x02, 0x33, 0x7A};

const Case kCases[] = {
    {"DataLineStoresItsBytes", kLine30 + "\n" + kEof, 0, "", {{0x30, k30}}, {0x30, 0x32}},
    {"BadChecksumTwinStops", ":0300300002337A1F\n" + kEof, -1, kChecksum},
    {"LowerCaseDigits", ":0300300002337a1e\n:00000001ff\n", 0, "", {{0x30, k30}}, {0x30, 0x32}},
    // CR LF counts as one line end, as in a text-mode file: the longest record still fits.
    {"CrLfLineEnds",
     Data(0x0100, Counting(93)) + "\r\n" + kLine30 + "\r\n:00000001FF\r\n",
     0,
     "",
     {{0x30, k30}, {0x0100, Counting(93)}},
     {0x30, 0x0100 + 92}},
    {"EofRecordEndsReadingWhateverFollows", kEof + "not a record\n" + kLine30 + "\n", 0, ""},
    {"ExtendedLinear0001LiesOutsideBothRegions",
     ":020000040001F9\n" + kLine30 + "\n" + Data(0x3A00, {1}) + "\n" + kEof, 0, ""},
    {"ExtendedLinearReplacesUpperAddress",
     ":020000040001F9\n:020000040000FA\n" + kLine30 + "\n" + kEof,
     0,
     "",
     {{0x30, k30}},
     {0x30, 0x32}},
    {"ExtendedSegmentStops", ":020000021000EC\n" + kLine30 + "\n" + kEof, -1,
     "hex2bin error: extended segment address record not supported"},
    {"StartAddressRecordsAreIgnored",
     ":04000005000000CD2A\n:0400000300003800C1\n" + kLine30 + "\n" + kEof,
     0,
     "",
     {{0x30, k30}},
     {0x30, 0x32}},
    {"UnknownType06Stops", ":00000006FA\n" + kEof, -1, "hex2bin error: unknown record type 6"},
    {"UnknownTypeFFStops", Record(0xFF, 0, {}) + "\n", -1,
     "hex2bin error: unknown record type 255"},
    {"RecordStraddlingProgramEndIsDroppedWhole", Data(0x39F8, Counting(16)) + "\n" + kEof, 0, ""},
    {"RecordsUpToEachRegionEnd",
     Data(0x39F0, Counting(16)) + "\n" + Data(0x3A00, {0xAA, 0xBB}) + "\n" +
         Data(0x3FFE, {1, 2, 3}) + "\n" + Data(0x4000, {4}) + "\n" + kEof,
     0,
     "",
     {{0x39F0, Counting(16)}, {0x3A00, {0xAA, 0xBB}}},
     {0x39F0, 0x39FF},
     {0x3A00, 0x3A01}},
    {"NoEofRecordLastLineWithoutLineEnd", kLine30, 0, "", {{0x30, k30}}, {0x30, 0x32}},
    {"NoEofRecordLastLineWithLineEnd", kLine30 + "\n", -1, kBadFormat, {{0x30, k30}}, {0x30, 0x32}},
    {"EmptyFile", "", -1, kBadFormat},
    {"BlankLineStopsAndKeepsEarlierRecords",
     kLine30 + "\n\n" + kEof,
     -1,
     kBadFormat,
     {{0x30, k30}},
     {0x30, 0x32}},
    {"LeadingBlankStops", " " + kEof, -1, kBadFormat},
    {"ShortestLineWithoutLineEndIsTooShort", ":00000001F", -1, kTooShort},
    {"LineShorterThanItsCountSays", ":0300300002337A\n" + kEof, -1, kTooShort},
    {"LongestRecordWithLineEnd",
     Data(0x0100, Counting(93)) + "\n" + kEof,
     0,
     "",
     {{0x0100, Counting(93)}},
     {0x0100, 0x0100 + 92}},
    // 199 characters of record plus its line end: the line end is read as a line of its own.
    {"LineOf200CharactersSplits",
     Data(0x0100, Counting(94)) + "\n" + kEof,
     -1,
     kBadFormat,
     {{0x0100, Counting(94)}},
     {0x0100, 0x0100 + 93}},
    {"LongestRecordOnLastLineWithoutLineEnd",
     Data(0x0100, Counting(94)),
     0,
     "",
     {{0x0100, Counting(94)}},
     {0x0100, 0x0100 + 93}},
    {"SplitRecordIsTooShortForItsCount", Data(0x0100, Counting(95)) + "\n" + kEof, -1, kTooShort},
    // strtoul takes a sign and leading blanks and stops at a non-digit; the checksum decides.
    {"PairsConvertAsStrtoulDoes",
     ":01003000-1D0\n:010031000xCE\n: 1003200+7C6\n" + kEof,
     0,
     "",
     {{0x30, {0xFF, 0x00, 0x07}}},
     {0x30, 0x32}},
    // A line's length counts up to a NUL in it.
    {"NulInsideRecordShortensTheLine", ":0300300002" + std::string(1, '\0') + "337A1E\n" + kEof, -1,
     kTooShort},
    {"NulAfterRecordIsIgnored",
     kLine30 + std::string(1, '\0') + "junk\n" + kEof,
     0,
     "",
     {{0x30, k30}},
     {0x30, 0x32}},
    // The upper address always comes from the first two data pairs' places; with no data bytes
    // they hold the checksum and the line end: 0xFC00 here, far above both regions.
    {"ExtendedLinearWithoutDataBytes", ":00000004FC\n" + kLine30 + "\n" + kEof, 0, ""},
    // A record without data bytes writes nothing, so no mark claims an address was written.
    {"ZeroLengthDataRecordMovesNoMark", ":00003000D0\n" + kEof, 0, ""},
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class Hex2BinTable : public ::testing::TestWithParam<Case> {};

TEST_P(Hex2BinTable, ReadsIntoUpdateImage) {
    const Case& c = GetParam();
    HexRegion regions[2];
    ASSERT_EQ(InitRegion(0x0000, kSplit - 1, 0xFFFFFFFF, 0xFF, regions[0]), 0);
    ASSERT_EQ(InitRegion(kSplit, kImageEnd - 1, 0xFFFFFFFF, 0xFF, regions[1]), 0);
    std::istringstream in(c.text);
    std::vector<std::string> messages;

    EXPECT_EQ(hex2bin(in, regions, &messages), c.result);

    if (c.message.empty()) {
        EXPECT_TRUE(messages.empty());
    } else {
        EXPECT_EQ(messages, std::vector<std::string>{c.message});
    }
    EXPECT_EQ(regions[0].lowest, c.program.lowest);
    EXPECT_EQ(regions[0].highest, c.program.highest);
    EXPECT_EQ(regions[1].lowest, c.upper.lowest);
    EXPECT_EQ(regions[1].highest, c.upper.highest);
    std::vector<std::uint8_t> image(kImageEnd, 0xFF);
    for (const Write& w : c.writes) std::copy(w.bytes.begin(), w.bytes.end(), &image[w.address]);
    EXPECT_EQ(regions[0].buffer, std::vector<std::uint8_t>(image.begin(), image.begin() + kSplit));
    EXPECT_EQ(regions[1].buffer, std::vector<std::uint8_t>(image.begin() + kSplit, image.end()));
}

INSTANTIATE_TEST_SUITE_P(Cases, Hex2BinTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HexRegionTest, InitFillsAndFreeClears) {
    HexRegion region;
    ASSERT_EQ(InitRegion(0x3A00, 0x3FFF, 0x0000FFFF, 0xA5, region), 0);
    EXPECT_EQ(region.start, 0x3A00u);
    EXPECT_EQ(region.end, 0x3FFFu);
    EXPECT_EQ(region.mask, 0x0000FFFFu);
    EXPECT_EQ(region.lowest, 0x3FFFu);
    EXPECT_EQ(region.highest, 0x3A00u);
    EXPECT_EQ(region.buffer, std::vector<std::uint8_t>(0x600, 0xA5));

    EXPECT_EQ(FreeRegion(region), 0);
    EXPECT_EQ(region.start, 0u);
    EXPECT_EQ(region.end, 0u);
    EXPECT_EQ(region.lowest, 0u);
    EXPECT_EQ(region.highest, 0u);
    EXPECT_EQ(region.mask, 0u);
    EXPECT_TRUE(region.buffer.empty());
    EXPECT_EQ(FreeRegion(region), 0);
}

TEST(HexRegionTest, RegionWithoutBufferTakesNoRecord) {
    HexRegion regions[2];
    EXPECT_EQ(InitRegion(0x0100, 0x00FF, 0xFFFFFFFF, 0xFF, regions[0]), -1);
    EXPECT_TRUE(regions[0].buffer.empty());
    ASSERT_EQ(InitRegion(0x0000, 0x3FFF, 0xFFFFFFFF, 0xFF, regions[1]), 0);
    HexRegion freed;
    ASSERT_EQ(InitRegion(0x0000, 0x00FF, 0xFFFFFFFF, 0xFF, freed), 0);
    FreeRegion(freed);  // start and end 0: would take address 0 if it had a buffer

    std::istringstream in(":0100000055AA\n" + kEof);
    HexRegion all[] = {std::move(freed), std::move(regions[0]), std::move(regions[1])};
    EXPECT_EQ(hex2bin(in, all, nullptr), 0);
    EXPECT_EQ(all[2].buffer[0], 0x55);
    EXPECT_EQ(all[2].highest, 0u);
}

TEST(Hex2BinTest, FirstRegionWinsAndMaskFoldsAddresses) {
    HexRegion regions[2];
    ASSERT_EQ(InitRegion(0x0000, 0x00FF, 0x0000FFFF, 0x00, regions[0]), 0);
    ASSERT_EQ(InitRegion(0x0000, 0x3FFF, 0x0000FFFF, 0x00, regions[1]), 0);
    // 0x10030 folds to 0x0030 (first region); 16 bytes at 0x100F8 fold to 0x00F8 and run past
    // the first region's end: dropped, not handed to the second region.
    std::istringstream in(":020000040001F9\n" + kLine30 + "\n" + Data(0x00F8, Counting(16)) + "\n" +
                          Data(0x0200, {0x77}) + "\n" + kEof);
    EXPECT_EQ(hex2bin(in, regions, nullptr), 0);
    EXPECT_EQ(regions[0].buffer[0x30], 0x02);
    EXPECT_EQ(regions[0].buffer[0xF8], 0x00);
    EXPECT_EQ(regions[0].lowest, 0x30u);
    EXPECT_EQ(regions[0].highest, 0x32u);
    EXPECT_EQ(regions[1].buffer[0x30], 0x00);
    EXPECT_EQ(regions[1].buffer[0xF8], 0x00);
    EXPECT_EQ(regions[1].buffer[0x200], 0x77);
    EXPECT_EQ(regions[1].lowest, 0x200u);
    EXPECT_EQ(regions[1].highest, 0x200u);
}

TEST(Hex2BinTest, MessageListIsOptionalAndGetsOneEntry) {
    HexRegion region;
    ASSERT_EQ(InitRegion(0x0000, 0x3FFF, 0xFFFFFFFF, 0xFF, region), 0);
    std::istringstream quiet(":0300300002337A1F\n");
    EXPECT_EQ(hex2bin(quiet, {&region, 1}, nullptr), -1);

    std::vector<std::string> messages = {"earlier"};
    std::istringstream bad(":00000006FA\n:00000007F9\n");
    EXPECT_EQ(hex2bin(bad, {&region, 1}, &messages), -1);
    EXPECT_EQ(messages,
              (std::vector<std::string>{"earlier", "hex2bin error: unknown record type 6"}));
}

TEST(Hex2BinTest, EndOfStreamIsTheStreamsIndicator) {
    HexRegion region;
    ASSERT_EQ(InitRegion(0x0000, 0x3FFF, 0xFFFFFFFF, 0xFF, region), 0);
    std::istringstream in(kLine30);
    EXPECT_EQ(hex2bin(in, {&region, 1}, nullptr), 0);
    EXPECT_TRUE(in.eof());
    // Reading on from an exhausted stream reads nothing and is no error.
    EXPECT_EQ(hex2bin(in, {&region, 1}, nullptr), 0);
    // The end-of-file record leaves the rest unread for the caller.
    std::istringstream rest(kEof + "tail");
    EXPECT_EQ(hex2bin(rest, {&region, 1}, nullptr), 0);
    std::string tail;
    std::getline(rest, tail);
    EXPECT_EQ(tail, "tail");
}

TEST(Hex2BinTest, PairValueMatchesStrtoulForEveryPair) {
    for (int high = 0; high < 256; ++high) {
        for (int low = 0; low < 256; ++low) {
            const char pair[3] = {static_cast<char>(high), static_cast<char>(low), '\0'};
            const auto expected = static_cast<std::uint8_t>(std::strtoul(pair, nullptr, 16));
            ASSERT_EQ(HexPairValue(pair[0], pair[1]), expected) << "pair " << high << "," << low;
        }
    }
}

}  // namespace
}  // namespace ombrel
