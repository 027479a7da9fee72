#pragma once

#include <chrono>

namespace ombrel {

// The one source of time for everything that waits on a unit: fixed waits between
// protocol steps, read time-outs and the drain wait when closing. The program runs on
// the steady clock; tests run on a virtual clock that jumps instead of sleeping, so a
// firmware run of a minute of wire time takes milliseconds.
class Clock {
public:
    using Duration = std::chrono::nanoseconds;
    virtual ~Clock() = default;
    // Monotonic time since an arbitrary origin.
    virtual Duration now() const = 0;
    virtual void sleepFor(Duration d) = 0;

    void sleepMs(int ms) { sleepFor(std::chrono::milliseconds(ms)); }
};

class SteadyClock final : public Clock {
public:
    Duration now() const override;
    void sleepFor(Duration d) override;
};

}  // namespace ombrel
