#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "firmware/Hex2Bin.h"
#include "firmware/HexRegion.h"
#include "support/HexRecords.h"

namespace ombrel {
namespace {

std::string Data(std::uint16_t offset, const std::vector<std::uint8_t>& bytes) {
    return testing::HexRecord(0x00, offset, bytes) + "\n";
}
const std::string kEof = ":00000001FF\n";

TEST(Hex2BinDropTest, CountsAreThoseOfTheCallAlone) {
    HexRegion region;
    ASSERT_EQ(InitRegion(0x0000, 0x00FF, 0xFFFFFFFF, 0xFF, region), 0);
    HexDropCounts dropped{7, 9};
    std::istringstream clean(Data(0x0010, {1, 2}) + kEof);
    EXPECT_EQ(hex2bin(clean, {&region, 1}, nullptr, &dropped), 0);
    EXPECT_EQ(dropped, (HexDropCounts{0, 0}));

    std::istringstream twice(Data(0x0100, {1}) + Data(0x00FF, {1, 2}) + Data(0x0200, {1}) + kEof);
    EXPECT_EQ(hex2bin(twice, {&region, 1}, nullptr, &dropped), 0);
    EXPECT_EQ(dropped, (HexDropCounts{2, 1}));
}

// The region that holds a record's first address decides, after masking; a record too long
// for it is not handed to a later region that would hold it whole.
TEST(Hex2BinDropTest, MaskedAddressesAndFirstRegionDecide) {
    HexRegion regions[2];
    ASSERT_EQ(InitRegion(0x0000, 0x00FF, 0x0000FFFF, 0x00, regions[0]), 0);
    ASSERT_EQ(InitRegion(0x0000, 0x3FFF, 0x0000FFFF, 0x00, regions[1]), 0);
    std::istringstream in(":020000040001F9\n" + Data(0x00F8, std::vector<std::uint8_t>(16, 1)) +
                          Data(0x4000, {1}) + Data(0x0200, {1}) + kEof);
    HexDropCounts dropped;
    EXPECT_EQ(hex2bin(in, regions, nullptr, &dropped), 0);
    EXPECT_EQ(dropped, (HexDropCounts{1, 1}));
    EXPECT_EQ(regions[1].buffer[0x200], 0x01);
}

}  // namespace
}  // namespace ombrel
