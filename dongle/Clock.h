#pragma once

#include <chrono>
#include <functional>
#include <optional>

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

    // Waits d: the wait ends d after it starts, whatever runs inside it. With a wait
    // observer, the observer runs inside waits whenever kWaitSlice has passed since its
    // last turn (at once, when it has not run for that long), so a window can repaint
    // while the program waits on a unit; its time comes out of the wait, and a wait whose
    // end the observer overran returns at once. It never runs after a wait's end.
    void sleepFor(Duration d);
    void sleepMs(int ms) { sleepFor(std::chrono::milliseconds(ms)); }

    // Runs during waits, as above; an empty function turns it off. A wait the observer
    // itself starts does not call it again: it passes in one piece, towards its own end.
    void setWaitObserver(std::function<void()> observer) { observer_ = std::move(observer); }

protected:
    // Lets d pass, in one piece.
    virtual void pass(Duration d) = 0;

private:
    std::function<void()> observer_;
    bool observing_ = false;
    // When the observer last started its turn; the next one is due a slice later, in this
    // wait or in the next, so a run of short waits repaints as often as one long one.
    std::optional<Duration> lastObserved_;
};

class SteadyClock final : public Clock {
public:
    Duration now() const override;

protected:
    void pass(Duration d) override;
};

}  // namespace ombrel
