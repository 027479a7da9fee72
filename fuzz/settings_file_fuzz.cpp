// libFuzzer target for the settings-file reader. Each input is a settings file as it might
// come from anywhere: it is loaded as the "Laden" button loads it, then the program's own
// settings are saved into that same file and loaded back, which must give exactly what was
// saved, whatever else the file holds. The integer reading of a value is compared with a
// plain reading of the same rules.
//
// The file's text is read and changed in memory, by the same functions the load and save of
// a file use between reading and writing it: going through the disk for every input held
// the fuzzer to about a thousand inputs a second. With FUZZ_THROUGH_FILES set (run.sh sets
// it for the corpus) each input also goes through a real file, written and replaced as the
// window does it.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "settings/IniFile.h"
#include "settings/LegendEncoding.h"
#include "settings/SettingsFile.h"

namespace {

std::string ScratchDir() {
    const char* base = std::getenv("FUZZ_SCRATCH");
    std::string pattern = std::string(base ? base : "/tmp") + "/ombrel-ini-XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    return pattern;
}

std::string_view Trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// Optional sign; decimal digits, or hexadecimal ones after "0x", "0X" or "$". Decimal must
// fit a signed 32-bit number, hexadecimal 32 bits.
std::optional<std::int32_t> PlainInteger(std::string_view text) {
    std::string s(Trim(text));
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.erase(0, 1);
    }
    int base = 10;
    if (s.rfind("0x", 0) == 0 || s.rfind("0X", 0) == 0) {
        base = 16;
        s.erase(0, 2);
    } else if (s.rfind("$", 0) == 0) {
        base = 16;
        s.erase(0, 1);
    }
    if (s.empty()) return std::nullopt;
    for (char c : s) {
        const bool digit = c >= '0' && c <= '9';
        const bool hex = (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!digit && !(base == 16 && hex)) return std::nullopt;
    }
    const unsigned long long v = std::strtoull(s.c_str(), nullptr, base);
    const unsigned long long limit =
        base == 16 ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    // strtoull saturates; any digit string longer than 16 hex or 19 decimal digits that
    // still has no leading zeros is out of range anyway.
    std::size_t leading = s.find_first_not_of('0');
    if (leading == std::string::npos) leading = s.size();
    if (s.size() - leading > (base == 16 ? 8u : 10u) || v > limit) return std::nullopt;
    const std::uint32_t bits =
        negative ? 0u - static_cast<std::uint32_t>(v) : static_cast<std::uint32_t>(v);
    return static_cast<std::int32_t>(bits);
}

// A description as it reads back: line breaks written as blanks, blanks around it gone.
std::string ReadBack(std::string legend) {
    for (char& c : legend) {
        if (c == '\r' || c == '\n') c = ' ';
    }
    return std::string(Trim(legend));
}

// The program's own settings for this input, taken from its bytes so that they vary.
ombrel::SettingsFileContent ContentFor(std::string_view text) {
    ombrel::SettingsFileContent content;
    const std::size_t size = text.size();
    for (std::size_t i = 0; i < ombrel::SettingsRecord::kSize; ++i)
        content.record[i] = static_cast<std::uint8_t>(
            i < size ? static_cast<std::uint8_t>(text[size - 1 - i]) ^ 0x5A : i);
    // The window's legend is text, so UTF-8: every byte above 0x7F stands for the character
    // of its number (some of them fit the Windows code page, some do not).
    for (const char ch : text.substr(0, 48)) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x80) {
            content.legend += ch;
        } else {
            content.legend += static_cast<char>(0xC0 | (b >> 6));
            content.legend += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    return content;
}

// The keys as loaded against the same keys read from the text directly.
void CheckLoaded(const ombrel::SettingsFileContent& loaded, const ombrel::IniFile& ini) {
    if (loaded.legend != ombrel::LegendFromFile(ini.ReadString("settings", "Legend", "")))
        std::abort();
    if (loaded.record[ombrel::SettingsField::Reaction] !=
        static_cast<std::uint8_t>(ini.ReadInteger("SETTINGS", "reaction", 0) & 0xFF))
        std::abort();
}

void CheckSavedReadsBack(const ombrel::SettingsFileContent& again,
                         const ombrel::SettingsFileContent& content) {
    if (again.record != content.record || again.legend != ReadBack(content.legend)) std::abort();
}

// Load, save and load again as the window does it, with the text held in memory: what a
// save writes is the saved text, which the second load reads as a file's.
void CheckInMemory(std::string_view text, const ombrel::SettingsFileContent& content) {
    const ombrel::IniFile ini = ombrel::IniFile::FromText(text);
    CheckLoaded(ombrel::ReadSettingsContent(ini), ini);
    ombrel::IniFile saved = ini;
    ombrel::WriteSettingsContent(saved, content);
    CheckSavedReadsBack(ombrel::ReadSettingsContent(ombrel::IniFile::FromText(saved.ToText())),
                        content);
}

// The same through a real file.
void CheckThroughFile(std::string_view text, const ombrel::SettingsFileContent& content) {
    static const std::string dir = ScratchDir();
    const std::string path = dir + "/settings.ini";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    const ombrel::SettingsLoadResult loaded = ombrel::LoadSettingsFile(path);
    if (!loaded.fileRead) std::abort();
    CheckLoaded(loaded.content, ombrel::IniFile::FromText(text));
    // Saving into the file keeps whatever else it holds and reads back exactly.
    if (!ombrel::SaveSettingsFile(path, content).ok()) std::abort();
    const ombrel::SettingsLoadResult again = ombrel::LoadSettingsFile(path);
    if (!again.fileRead) std::abort();
    CheckSavedReadsBack(again.content, content);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool throughFiles = std::getenv("FUZZ_THROUGH_FILES") != nullptr;
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    if (PlainInteger(text) != ombrel::ParseIniInteger(text)) std::abort();

    const ombrel::SettingsFileContent content = ContentFor(text);
    CheckInMemory(text, content);
    if (throughFiles) CheckThroughFile(text, content);
    return 0;
}
