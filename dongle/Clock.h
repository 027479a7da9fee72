#pragma once

#include <chrono>
#include <functional>

namespace ombrel {

// The one source of time for everything that waits on a unit: fixed waits between
// protocol steps, read time-outs and the drain wait when closing. The program runs on
// the steady clock; tests run on a virtual clock that jumps instead of sleeping, so a
// firmware run of a minute of wire time takes milliseconds.
class Clock {
public:
    using Duration = std::chrono::nanoseconds;
    // The longest stretch a wait runs before the wait observer gets its turn.
    static constexpr Duration kWaitSlice = std::chrono::milliseconds(50);

    virtual ~Clock() = default;
    // Monotonic time since an arbitrary origin.
    virtual Duration now() const = 0;

    // Waits d. With a wait observer, the wait is cut into slices of at most kWaitSlice and
    // the observer runs after each, so a window can repaint while the program waits on a
    // unit. The slices add up to d exactly.
    void sleepFor(Duration d);
    void sleepMs(int ms) { sleepFor(std::chrono::milliseconds(ms)); }

    // Runs during waits, as above; an empty function turns it off. A wait the observer
    // itself starts does not call it again.
    void setWaitObserver(std::function<void()> observer) { observer_ = std::move(observer); }

protected:
    // Lets d pass, in one piece.
    virtual void pass(Duration d) = 0;

private:
    std::function<void()> observer_;
    bool observing_ = false;
};

class SteadyClock final : public Clock {
public:
    Duration now() const override;

protected:
    void pass(Duration d) override;
};

}  // namespace ombrel
