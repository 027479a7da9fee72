#include <gtest/gtest.h>

#include <chrono>

#include "sim/SimUnit.h"

namespace ombrel::sim {
namespace {

using namespace std::chrono_literals;

std::optional<UnitAnswer> sendFrame(SimUnit& unit, std::uint8_t b0, std::uint8_t b1,
                                    Clock::Duration t = 0ms) {
    unit.receive(b0, t);
    unit.receive(b1, t + 4ms);
    return unit.receive(static_cast<std::uint8_t>(b0 + b1), t + 8ms);
}

TEST(SimUnitTest, EepromWriteAndReadFrames) {
    SimUnit unit;
    unit.powerOn(true);
    EXPECT_FALSE(sendFrame(unit, 0x55, 0x10).has_value());
    EXPECT_EQ(unit.eeprom[0x10], 0x55);
    auto a = sendFrame(unit, 0x10, 0xFE);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->bytes, std::vector<std::uint8_t>({0x55, 0x55}));
}

TEST(SimUnitTest, BadFrameIsDroppedAndAPauseResynchronises) {
    SimUnit unit;
    unit.powerOn(true);
    unit.receive(0x99, 0ms);  // a stray byte
    auto a = sendFrame(unit, 0xF0, 0xFF, 500ms);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->bytes.size(), 5u);
}

TEST(SimUnitTest, SilentUnlessInCommunicationMode) {
    SimUnit unit;
    unit.powerOn(false);
    EXPECT_FALSE(sendFrame(unit, 0xF0, 0xFF));
    unit.powerOff();
    EXPECT_FALSE(sendFrame(unit, 0xF0, 0xFF));
}

}  // namespace
}  // namespace ombrel::sim
