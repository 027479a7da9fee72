#pragma once

#include "checks/DeviceActivity.h"
#include "checks/OutputTest.h"

namespace ombrel {

// Process-wide state of the live checks: the output test and the count of running device
// operations that keeps query ticks out of them.
struct LiveCheckState {
    OutputTestState outputTest;
    DeviceActivity device;
};

}  // namespace ombrel
