#include "settings/Utf8.h"

namespace ombrel {

std::optional<char32_t> NextUtf8(const std::string& s, std::size_t& i) {
    const auto byte = [&s](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byte(i);
    int more = 0;
    char32_t c = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        ++i;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        more = 1, c = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        more = 2, c = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        more = 3, c = lead & 0x07, least = 0x10000;
    } else {
        return std::nullopt;
    }
    if (i + static_cast<std::size_t>(more) >= s.size()) return std::nullopt;
    for (int k = 1; k <= more; ++k) {
        const unsigned char b = byte(i + static_cast<std::size_t>(k));
        if ((b & 0xC0) != 0x80) return std::nullopt;
        c = (c << 6) | (b & 0x3F);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
    i += static_cast<std::size_t>(more) + 1;
    return c;
}

std::optional<std::u32string> DecodeUtf8(const std::string& s) {
    std::u32string characters;
    for (std::size_t i = 0; i < s.size();) {
        const std::optional<char32_t> c = NextUtf8(s, i);
        if (!c) return std::nullopt;
        characters += *c;
    }
    return characters;
}

}  // namespace ombrel
