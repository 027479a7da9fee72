#pragma once

#include <chrono>
#include <functional>
#include <vector>

#include "app/WindowFixture.h"
#include "sim/SimAdapter.h"

namespace ombrel::testing {

// The platform of the live-check tests: the fake's answers and records, and a hook that
// runs whenever a device operation lets the window process its pending events, where a
// due timer tick would be delivered.
class HookPlatform final : public PlatformServices {
public:
    explicit HookPlatform(FakePlatform& fake) : fake_(fake) {}
    std::function<void()> onProcessEvents;

    void sleepMs(int ms) override { fake_.sleepMs(ms); }
    void processEvents() override {
        fake_.processEvents();
        if (onProcessEvents) onProcessEvents();
    }
    void repaintWhileWaiting() override { fake_.repaintWhileWaiting(); }
    LocalDate localDate() override { return fake_.localDate(); }
    void beep(Beep kind) override { fake_.beep(kind); }
    bool askYesNo(const std::string& text) override { return fake_.askYesNo(text); }
    std::optional<std::string> openFileName(const FileDialogSpec& spec) override {
        return fake_.openFileName(spec);
    }
    std::optional<std::string> saveFileName(const FileDialogSpec& spec) override {
        return fake_.saveFileName(spec);
    }
    void errorBox(const std::string& text) override { fake_.errorBox(text); }

private:
    FakePlatform& fake_;
};

using Bytes = std::vector<std::uint8_t>;
using Frame = std::array<std::uint8_t, 3>;

// A connected unit on the virtual clock, its button pressed on that clock too.
class LiveCheckTest : public WindowTest {
protected:
    HookPlatform hooks{platform};

    sim::SimAdapter& adapter() { return lib.adapter(0); }
    sim::SimUnit& unit() { return *adapter().unit(); }

    void SetUp() override;
    // Connects (with its quiet read-out) and starts the wire transcript and the log afresh.
    void connectUnit();

    // One tick of the query as the timer delivers it, 400 ms after the last.
    void tick();
    bool queryRunning();

    // What the host sent, frame by frame (every host write here is one 3-byte frame).
    std::vector<Frame> hostFrames();
    // For each host frame but the first: how long the line was idle before it, from the
    // last byte on the line (either direction) to the frame's first bit.
    std::vector<std::chrono::nanoseconds> idleBeforeFrames();

    static QStringList lines(std::initializer_list<const char*> texts);
};

// One byte on the line at 2400 baud: start bit, 8 data bits, stop bit.
inline constexpr std::chrono::nanoseconds kByteTime{10'000'000'000LL / 2400};

}  // namespace ombrel::testing
