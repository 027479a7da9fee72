// A wait is a deadline: what runs inside it (a window's repaint) never makes it longer.
#include <gtest/gtest.h>

#include <vector>

#include "dongle/DeadlineRead.h"
#include "sim/VirtualClock.h"

namespace ombrel {
namespace {

using namespace std::chrono_literals;

// A repaint that itself takes time, as a real one does; it notes when each one started.
struct SlowRepaint {
    sim::VirtualClock& clock;
    Clock::Duration takes;
    std::vector<Clock::Duration> starts;

    void attach() {
        clock.setWaitObserver([this] {
            starts.push_back(clock.now());
            clock.sleepFor(takes);
        });
    }
};

TEST(ClockTest, RepaintsInsideAWaitDoNotLengthenIt) {
    struct Case {
        Clock::Duration wait;
        Clock::Duration repaint;
        Clock::Duration endsAt;
    };
    const Case cases[] = {
        {500ms, 30ms, 500ms},  // ten repaints of 30 ms fit inside
        {500ms, 0ms, 500ms},
        {1500ms, 49ms, 1500ms},
        // Repaints longer than a slice follow each other; the one that starts at 490 ms runs
        // past the end: the wait cannot take it back, but returns as soon as it is over.
        {500ms, 70ms, 560ms},
        {20ms, 30ms, 30ms},  // a short wait still gives the window its first repaint
    };
    for (const Case& c : cases) {
        sim::VirtualClock clock;
        SlowRepaint repaint{clock, c.repaint, {}};
        repaint.attach();
        clock.sleepFor(c.wait);
        EXPECT_EQ(clock.now(), c.endsAt)
            << c.wait.count() << " ns wait, repaints of " << c.repaint.count() << " ns";
    }
}

TEST(ClockTest, RepaintsComeEvery50MsAcrossShortWaitsAndNeverAfterTheEnd) {
    sim::VirtualClock clock;
    SlowRepaint repaint{clock, 10ms, {}};
    repaint.attach();
    clock.sleepFor(120ms);
    EXPECT_EQ(repaint.starts, (std::vector<Clock::Duration>{0ms, 50ms, 100ms}));
    // Polls of 1 ms, as a read waiting for its bytes makes them, repaint as often as one
    // long wait, not at every poll.
    repaint.starts.clear();
    repaint.takes = 0ms;
    for (int i = 0; i < 100; ++i) clock.sleepFor(1ms);
    EXPECT_EQ(clock.now(), 220ms);
    EXPECT_EQ(repaint.starts, (std::vector<Clock::Duration>{150ms, 200ms}));
}

TEST(ClockTest, AReadTimeOutEndsOnTimeWhileTheWindowRepaints) {
    sim::VirtualClock clock;
    SlowRepaint repaint{clock, 30ms, {}};
    repaint.attach();
    std::uint8_t buffer[5];
    const int got =
        ReadWithDeadline([](std::uint8_t*, int) { return 0; }, clock, buffer, 5, 1500);
    EXPECT_EQ(got, 0);
    EXPECT_EQ(clock.now(), 1500ms);
    EXPECT_EQ(repaint.starts.size(), 30u);
}

}  // namespace
}  // namespace ombrel
