#include "LiveCheckFixture.h"

#include <QTimer>

namespace ombrel::testing {

using namespace std::chrono_literals;

void LiveCheckTest::SetUp() {
    lib.addAdapter();
    unit().attachClock(&clock);
    unit().sensor.jitter = 0;
    form =
        std::make_unique<TForm1>(Environment{adapters, clock, hooks, preferences, &eepromWindow});
    showWindow();
}

void LiveCheckTest::connectUnit() {
    form->bbConnectClick();
    ASSERT_TRUE(enabled("sbAbfrage"));
    ASSERT_TRUE(form->state().readout.ok);
    adapter().clearTranscript();
    form->ClearLog();
}

void LiveCheckTest::tick() {
    clock.sleepMs(400);
    fireTimer1();
}

bool LiveCheckTest::queryRunning() {
    return form->Timer1->isActive();
}

std::vector<Frame> LiveCheckTest::hostFrames() {
    const Bytes host = adapter().bytesFrom(sim::WireByte::From::Host);
    std::vector<Frame> frames;
    for (std::size_t i = 0; i + 3 <= host.size(); i += 3)
        frames.push_back({host[i], host[i + 1], host[i + 2]});
    EXPECT_EQ(host.size() % 3, 0u) << "a host write that is no whole frame";
    return frames;
}

std::vector<std::chrono::nanoseconds> LiveCheckTest::idleBeforeFrames() {
    const auto& wire = lib.adapter(0).transcript();
    std::vector<std::chrono::nanoseconds> idle;
    int hostBytes = 0;
    for (std::size_t i = 0; i < wire.size(); ++i) {
        if (wire[i].from != sim::WireByte::From::Host) continue;
        if (hostBytes++ % 3 != 0) continue;
        if (i == 0) continue;
        idle.push_back(wire[i].time - kByteTime - wire[i - 1].time);
    }
    return idle;
}

QStringList LiveCheckTest::lines(std::initializer_list<const char*> texts) {
    QStringList out;
    for (const char* t : texts) out << QString::fromUtf8(t);
    return out;
}

}  // namespace ombrel::testing
