#include <filesystem>
#include <system_error>

#include "InstalledRule.h"

namespace ombrel {

std::optional<std::string> InstalledUdevRule() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || self.string().rfind("/usr/", 0) != 0) return std::nullopt;
    for (const char* folder : {"/usr/lib/udev/rules.d", "/lib/udev/rules.d", "/etc/udev/rules.d"}) {
        const std::filesystem::path rule = std::filesystem::path(folder) / "60-ombrel-dongle.rules";
        if (std::filesystem::exists(rule, error)) return rule.string();
    }
    return std::nullopt;
}

}  // namespace ombrel
