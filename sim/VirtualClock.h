#pragma once

#include "dongle/Clock.h"

namespace ombrel::sim {

// Time that only moves when someone waits: a sleep or a read time-out jumps the clock
// forward at once. Tests run whole device operations on it in no real time.
class VirtualClock final : public Clock {
public:
    Duration now() const override { return now_; }

protected:
    void pass(Duration d) override {
        if (d > Duration::zero()) now_ += d;
    }

private:
    Duration now_{0};
};

}  // namespace ombrel::sim
