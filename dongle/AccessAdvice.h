#pragma once

#include <optional>
#include <string>
#include <vector>

#include "AdapterLayer.h"

namespace ombrel {

// Log lines, looked up, for adapters that were found but could not be opened: the cause
// for each and, where the technician can mend it, how. Nothing for an empty list.
std::vector<std::string> AccessAdviceLines(const std::vector<RefusedAdapter>& refused);
// The same, with the fix for where the program runs: with the package's rule installed at
// `installedRule` (InstalledRule.h) the fix is a replug or a udev reload and, for remote
// use, the plugdev group; without it, the rule from the source tree.
std::vector<std::string> AccessAdviceLines(const std::vector<RefusedAdapter>& refused,
                                           const std::optional<std::string>& installedRule);

}  // namespace ombrel
