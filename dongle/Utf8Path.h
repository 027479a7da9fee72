#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace ombrel {

// File names are UTF-8 text inside the program. A path built from a plain string takes it
// in the system's narrow code page on Windows, where umlauts turn into other letters or
// "?"; built from UTF-8 text it reaches the Windows API as wide characters. On Linux both
// are the same bytes.
inline std::filesystem::path Utf8Path(std::string_view utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// A path as UTF-8 text, for messages and for Utf8Path.
inline std::string Utf8String(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace ombrel
