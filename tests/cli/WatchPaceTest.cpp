// `ombrel watch` keeps the window's beat: a reading every interval, a tick that comes due
// while a reading runs dropped, never a pause after each reading.
#include <gtest/gtest.h>

#include <vector>

#include "cli/Watch.h"
#include "sim/VirtualClock.h"

namespace ombrel::cli {
namespace {

using namespace std::chrono_literals;

TEST(WatchPaceTest, AReadingStartsEveryIntervalAndLateTicksAreDropped) {
    struct Case {
        const char* name;
        Clock::Duration readTakes;
        std::vector<Clock::Duration> starts;
        long skipped;
    };
    const Case cases[] = {
        {"quick read-outs", 190ms, {0ms, 400ms, 800ms, 1200ms}, 0},
        {"a read-out as long as the period", 400ms, {0ms, 400ms, 800ms, 1200ms}, 0},
        // 590 ms, as a real read-out with its waits: the tick at 400 ms falls inside the
        // first one and is dropped; the next comes at 800 ms, not at 590 + 400.
        {"read-outs longer than the period", 590ms, {0ms, 800ms, 1600ms, 2400ms}, 3},
        {"read-outs of two periods and a bit", 850ms, {0ms, 1200ms, 2400ms, 3600ms}, 6},
    };
    for (const Case& c : cases) {
        sim::VirtualClock clock;
        std::vector<Clock::Duration> starts;
        const WatchTally tally = PaceReadings(
            clock, 400ms, 4, [] { return false; },
            [&] {
                starts.push_back(clock.now());
                clock.sleepFor(c.readTakes);
                return starts.size() != 2;  // the second reading goes unanswered
            });
        EXPECT_EQ(starts, c.starts) << c.name;
        EXPECT_EQ(tally.readings, 4) << c.name;
        EXPECT_EQ(tally.answered, 3) << c.name;
        EXPECT_EQ(tally.skipped, c.skipped) << c.name;
        EXPECT_FALSE(tally.interrupted) << c.name;
    }
}

TEST(WatchPaceTest, CtrlCEndsAWaitSoonAndEndlessWatchesRunUntilIt) {
    sim::VirtualClock clock;
    int readings = 0;
    // Interrupted 30 ms into the wait after the third reading, of a 10 s interval.
    const WatchTally tally = PaceReadings(
        clock, 10000ms, 0, [&] { return readings == 3 && clock.now() >= 20030ms; },
        [&] {
            ++readings;
            return true;
        });
    EXPECT_EQ(tally.readings, 3);
    EXPECT_TRUE(tally.interrupted);
    EXPECT_LE(clock.now(), 20050ms) << "a Ctrl-C waits at most one short step";
}

}  // namespace
}  // namespace ombrel::cli
