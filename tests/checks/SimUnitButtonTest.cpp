#include <gtest/gtest.h>

#include <chrono>

#include "sim/SimUnit.h"
#include "sim/VirtualClock.h"
#include "support/UnitFrames.h"

namespace ombrel::sim {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

using testing::SendFrame;

// A script for the button and what the output shows meanwhile.
struct Step {
    enum Kind { Press, Release, Output } kind;
    int atMs;
    bool on = false;  // Output: expected
};

struct OutputCase {
    const char* name;
    std::uint8_t output;    // settings byte 0
    std::uint16_t dynTime;  // ms
    std::uint8_t reaction;  // settings byte 15
    std::vector<Step> steps;
};

class SimUnitOutput : public ::testing::TestWithParam<OutputCase> {};

TEST_P(SimUnitOutput, FollowsTheSettings) {
    VirtualClock clock;
    SimUnit unit;
    unit.attachClock(&clock);
    unit.powerOn(true);
    const OutputCase& c = GetParam();
    unit.eeprom[0] = c.output;
    unit.eeprom[1] = static_cast<std::uint8_t>(c.dynTime >> 8);
    unit.eeprom[2] = static_cast<std::uint8_t>(c.dynTime & 0xFF);
    unit.eeprom[15] = c.reaction;
    for (const Step& s : c.steps) {
        clock.sleepFor(std::chrono::milliseconds(s.atMs) - clock.now());
        if (s.kind == Step::Press) unit.press();
        if (s.kind == Step::Release) unit.release();
        if (s.kind != Step::Output) continue;
        EXPECT_EQ(unit.outputOn(), s.on) << "at " << s.atMs << " ms";
        EXPECT_EQ((unit.statusByte() & 0x40) != 0, s.on) << "status at " << s.atMs << " ms";
    }
}

using S = Step;
INSTANTIATE_TEST_SUITE_P(
    Functions, SimUnitOutput,
    ::testing::Values(
        // Static: on while the press is recognised, after the reaction time.
        OutputCase{"StaticNO",
                   0x00,
                   0,
                   0,
                   {{S::Output, 0, false},
                    {S::Press, 10},
                    {S::Output, 59, false},
                    {S::Output, 60, true},
                    {S::Release, 500},
                    {S::Output, 500, false}}},
        OutputCase{"StaticNC",
                   0x80,
                   0,
                   1,
                   {{S::Output, 0, true},
                    {S::Press, 0},
                    {S::Output, 99, true},
                    {S::Output, 100, false},
                    {S::Release, 300},
                    {S::Output, 300, true}}},
        // A press shorter than the slow reaction time is not seen.
        OutputCase{
            "ShortPressIgnoredAtSlowSpeed",
            0x00,
            0,
            2,
            {{S::Press, 0}, {S::Output, 150, false}, {S::Release, 199}, {S::Output, 400, false}}},
        // Dynamic: a pulse of DynTime at each actuation, however long the finger stays.
        OutputCase{"DynamicNO",
                   0x01,
                   150,
                   0,
                   {{S::Press, 0},
                    {S::Output, 50, true},
                    {S::Output, 199, true},
                    {S::Output, 200, false},
                    {S::Release, 300},
                    {S::Press, 400},
                    {S::Output, 460, true},
                    {S::Release, 470},
                    {S::Output, 599, true},
                    {S::Output, 600, false}}},
        OutputCase{
            "DynamicNC",
            0x81,
            100,
            0,
            {{S::Output, 0, true}, {S::Press, 0}, {S::Output, 60, false}, {S::Output, 150, true}}},
        // Flip-flop: each actuation toggles; the output logic does not apply.
        OutputCase{"FlipFlop",
                   0x82,
                   0,
                   0,
                   {{S::Output, 0, false},
                    {S::Press, 0},
                    {S::Output, 50, true},
                    {S::Release, 100},
                    {S::Output, 200, true},
                    {S::Press, 300},
                    {S::Output, 400, false},
                    {S::Release, 500},
                    {S::Output, 600, false}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SimUnitButton, StatusShowsTheRecognisedButtonAndTheLedsOfItsRows) {
    VirtualClock clock;
    SimUnit unit;
    unit.attachClock(&clock);
    unit.powerOn(true);
    unit.eeprom[3] = 0x01;  // red: button on
    unit.eeprom[4] = 0x02;  // green: button off
    unit.eeprom[5] = 0x04;  // blue: output on
    EXPECT_EQ(unit.statusByte(), 0x08);
    unit.press();
    clock.sleepMs(50);
    EXPECT_EQ(unit.statusByte(), 0x20 | 0x40 | 0x04 | 0x10);
    EXPECT_EQ(unit.liveLevel(), unit.sensor.pressedLevel);
}

TEST(SimUnitButton, ReadOutReportsTheStatusAtTheTimeOfItsFrame) {
    SimUnit unit;  // no clock: the frames' times count
    unit.powerOn(true);
    unit.press(0ms);
    auto early = SendFrame(unit, 0xFE, 0xFF, 20ms);
    auto late = SendFrame(unit, 0xFE, 0xFF, 100ms);
    ASSERT_TRUE(early && late);
    EXPECT_EQ(early->bytes.at(36) & 0x60, 0x00);
    EXPECT_EQ(late->bytes.at(36) & 0x60, 0x60);
}

TEST(SimUnitCalibration, TakesTheLevelAsReferenceOfTheCurrentSpeedAndCounts) {
    SimUnit unit;
    unit.powerOn(true);
    unit.sensor.jitter = 0;
    // Never calibrated: erased references and no date.
    auto first = SendFrame(unit, 0xFE, 0xFF, 0ms);
    ASSERT_TRUE(first);
    EXPECT_EQ(Bytes(first->bytes.begin() + 16, first->bytes.begin() + 22), Bytes(6, 0xFF));
    EXPECT_EQ(SendFrame(unit, 0xF0, 0xFE, 0ms)->bytes, (Bytes{0xFF, 0xFF}));
    EXPECT_EQ(unit.eeprom[0xFE], 0);

    unit.sensor.restingLevel = 0x3E12;
    SendFrame(unit, 0x02, 0x0F, 300ms);  // reaction speed 2
    auto answer = SendFrame(unit, 0xFC, 0xFF, 600ms);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->bytes, (Bytes{0x3E, 0x12, 0x50}));
    EXPECT_EQ(unit.sensor.references, (std::array<std::uint16_t, 3>{0xFFFF, 0xFFFF, 0x3E12}));
    EXPECT_EQ(unit.eeprom[0xFE], 0) << "a run counts at its last, fast reference";

    unit.sensor.restingLevel = 0x1234;
    SendFrame(unit, 0x00, 0x0F, 900ms);
    EXPECT_EQ(SendFrame(unit, 0xFC, 0xFF, 1200ms)->bytes, (Bytes{0x12, 0x34, 0x46}));
    EXPECT_EQ(unit.sensor.references[0], 0x1234);
    EXPECT_EQ(unit.eeprom[0xFE], 1);

    unit.eeprom[0xFE] = 0xFF;
    SendFrame(unit, 0xFC, 0xFF, 1500ms);
    EXPECT_EQ(unit.eeprom[0xFE], 0xFF) << "the count stops at its top";

    // The update count: erased in a unit never updated, then 1, 2, ... up to 0xFE.
    EXPECT_EQ(unit.eeprom[0xFF], 0xFF);
    const std::pair<std::uint8_t, std::uint8_t> updates[] = {
        {0xFF, 0x01}, {0x01, 0x02}, {0xFD, 0xFE}, {0xFE, 0xFE}};
    for (const auto& [before, after] : updates) {
        unit.eeprom[0xFF] = before;
        unit.countUpdate();
        EXPECT_EQ(unit.eeprom[0xFF], after) << int{before};
    }
}

TEST(SimUnitButton, PowerCycleForgetsTheOutputState) {
    VirtualClock clock;
    SimUnit unit;
    unit.attachClock(&clock);
    unit.powerOn(true);
    unit.eeprom[0] = 0x02;  // flip-flop
    unit.press();
    clock.sleepMs(100);
    unit.release();
    EXPECT_TRUE(unit.outputOn());
    unit.powerOff();
    unit.powerOn(true);
    EXPECT_FALSE(unit.outputOn());
}

}  // namespace
}  // namespace ombrel::sim
