#include <gtest/gtest.h>

#include <chrono>

#include "sim/SimUnit.h"
#include "support/UnitFrames.h"

namespace ombrel::sim {
namespace {

using namespace std::chrono_literals;

using testing::SendFrame;

TEST(SimUnitTest, EepromWriteAndReadFrames) {
    SimUnit unit;
    unit.powerOn(true);
    EXPECT_FALSE(SendFrame(unit, 0x55, 0x10).has_value());
    EXPECT_EQ(unit.eeprom[0x10], 0x55);
    auto a = SendFrame(unit, 0x10, 0xFE);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->bytes, std::vector<std::uint8_t>({0x55, 0x55}));
}

TEST(SimUnitTest, BadFrameIsDroppedAndAPauseResynchronises) {
    SimUnit unit;
    unit.powerOn(true);
    unit.receive(0x99, 0ms);  // a stray byte
    auto a = SendFrame(unit, 0xF0, 0xFF, 500ms);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->bytes.size(), 5u);
}

TEST(SimUnitTest, SilentUnlessInCommunicationMode) {
    SimUnit unit;
    unit.powerOn(false);
    EXPECT_FALSE(SendFrame(unit, 0xF0, 0xFF));
    unit.powerOff();
    EXPECT_FALSE(SendFrame(unit, 0xF0, 0xFF));
}

}  // namespace
}  // namespace ombrel::sim
