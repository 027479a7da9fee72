#include "settings/LegendEncoding.h"

#include <cstdint>
#include <optional>

#include "settings/Utf8.h"

namespace ombrel {
namespace {

// Windows-1252 bytes 0x80-0x9F; 0 where the code page leaves the byte unassigned. Every
// other byte is the Unicode character of the same number.
constexpr char32_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 88-8F
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 98-9F
};

std::optional<unsigned char> ToCodePage(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<unsigned char>(c);
    for (int i = 0; i < 32; ++i) {
        if (kHighControls[i] != 0 && kHighControls[i] == c)
            return static_cast<unsigned char>(0x80 + i);
    }
    return std::nullopt;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool IsUtf8(const std::string& bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        if (!NextUtf8(bytes, i)) return false;
    }
    return true;
}

}  // namespace

std::string LegendToFile(const std::string& utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const std::optional<char32_t> c = NextUtf8(utf8, i);
        const std::optional<unsigned char> b = c ? ToCodePage(*c) : std::nullopt;
        if (!b) return utf8;
        out += static_cast<char>(*b);
    }
    // Code-page bytes that happen to be valid UTF-8 as well ("Ã¼" is the bytes of "ü")
    // would read back as something else: such a rare legend stays UTF-8.
    if (out != utf8 && IsUtf8(out)) return utf8;
    return out;
}

std::string LegendFromFile(const std::string& bytes) {
    if (IsUtf8(bytes)) return bytes;
    std::string out;
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        char32_t c = b;
        // An unassigned byte keeps its number, as Windows' own conversion does.
        if (b >= 0x80 && b <= 0x9F && kHighControls[b - 0x80] != 0) c = kHighControls[b - 0x80];
        AppendUtf8(out, c);
    }
    return out;
}

}  // namespace ombrel
