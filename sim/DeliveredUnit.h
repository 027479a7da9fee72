#pragma once

#include "sim/SimUnit.h"

namespace ombrel::sim {

// A simulated unit as it leaves the factory: sensible settings, calibrated once.
void SetUpAsDelivered(SimUnit& unit);

}  // namespace ombrel::sim
