#include <algorithm>
#include <thread>

#include "Clock.h"

namespace ombrel {

void Clock::sleepFor(Duration d) {
    // The end is fixed before anything runs, so neither a repaint nor the time the slices
    // themselves take can lengthen the wait; a repaint that runs past the end only ends it.
    const Duration end = now() + d;
    if (!observer_ || observing_) {
        pass(end - now());
        return;
    }
    for (;;) {
        const Duration t = now();
        if (t >= end) return;
        const Duration due = lastObserved_ ? *lastObserved_ + kWaitSlice : t;
        if (t >= due) {
            lastObserved_ = t;
            observing_ = true;
            observer_();
            observing_ = false;
            continue;
        }
        pass(std::min(end, due) - t);
    }
}

Clock::Duration SteadyClock::now() const {
    return std::chrono::duration_cast<Duration>(
        std::chrono::steady_clock::now().time_since_epoch());
}

void SteadyClock::pass(Duration d) {
    if (d > Duration::zero()) std::this_thread::sleep_for(d);
}

}  // namespace ombrel
