#pragma once

#include "checks/OutputTest.h"

namespace ombrel {

// Process-wide state of the live checks: the output test.
struct LiveCheckState {
    OutputTestState outputTest;
};

}  // namespace ombrel
