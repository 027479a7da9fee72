#pragma once

#include <string>
#include <vector>

#include "AdapterLayer.h"

namespace ombrel {

// Log lines, looked up, for adapters that were found but could not be opened: the cause
// for each and, where the technician can mend it, how. Nothing for an empty list.
std::vector<std::string> AccessAdviceLines(const std::vector<RefusedAdapter>& refused);

}  // namespace ombrel
