#pragma once

#include <optional>
#include <string>

namespace ombrel {

// Where the udev rule for the adapters is installed, when this program runs as installed by
// its package (from /usr) and the rule is in one of udev's folders; nothing when it runs
// from a build tree or on a system without udev. One file per system.
std::optional<std::string> InstalledUdevRule();

}  // namespace ombrel
