#include <thread>

#include "Clock.h"

namespace ombrel {

void Clock::sleepFor(Duration d) {
    if (!observer_ || observing_) {
        pass(d);
        return;
    }
    while (d > Duration::zero()) {
        const Duration slice = d < kWaitSlice ? d : kWaitSlice;
        pass(slice);
        d -= slice;
        observing_ = true;
        observer_();
        observing_ = false;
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
