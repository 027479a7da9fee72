/*
 * Parses --port values into a sorted, duplicate-free set of decimal port IDs or the single word
 * all.
 */
#include "cli/StationPorts.h"

#include <algorithm>

namespace ombrel::cli {

std::optional<std::uint32_t> ParsePortId(const std::string& text) {
    // At most ten digits keeps the 64-bit sum from overflowing; the range check then rejects
    // values such as 4294967296. Signs and spaces fail, leading zeros pass ("007" is 7).
    if (text.empty() || text.size() > 10) return {};
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return {};
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value > 0xFFFFFFFFu) return {};
    return static_cast<std::uint32_t>(value);
}

std::optional<PortSelection> ParsePortSelection(const std::vector<std::string>& values,
                                                std::string& bad) {
    PortSelection selection;
    for (const std::string& value : values) {
        if (value == "all") {
            selection.all = true;
            continue;
        }
        const std::optional<std::uint32_t> id = ParsePortId(value);
        if (!id) {
            bad = value;
            return {};
        }
        selection.ids.push_back(*id);
    }
    // `all` with port IDs beside it would be ambiguous.
    if (selection.all && (values.size() > 1)) {
        bad = "all";
        return {};
    }
    // "3,1,3" becomes {1, 3}; no values give an empty selection.
    std::sort(selection.ids.begin(), selection.ids.end());
    selection.ids.erase(std::unique(selection.ids.begin(), selection.ids.end()),
                        selection.ids.end());
    return selection;
}

}  // namespace ombrel::cli
