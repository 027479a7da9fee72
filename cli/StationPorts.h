#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ombrel::cli {

// What --port names: nothing (the first adapter), one port ID, every adapter (`all`), or a
// list (comma-separated, or the option repeated).
struct PortSelection {
    bool all = false;
    std::vector<std::uint32_t> ids;  // ascending, each once

    // More than one adapter may be meant: the station runs, one worker per adapter.
    bool station() const { return all || ids.size() > 1; }
};

// The selection, or nothing with the offending text in `bad`.
std::optional<PortSelection> ParsePortSelection(const std::vector<std::string>& values,
                                                std::string& bad);

// A port ID in decimal, as `list` prints it (0 to 4294967295).
std::optional<std::uint32_t> ParsePortId(const std::string& text);

}  // namespace ombrel::cli
