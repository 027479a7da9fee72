#include "InstalledRule.h"

namespace ombrel {

// Windows has no udev; access goes through the vendor's driver.
std::optional<std::string> InstalledUdevRule() {
    return std::nullopt;
}

}  // namespace ombrel
