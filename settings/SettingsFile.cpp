#include "settings/SettingsFile.h"

#include <cstdint>

#include "dongle/Text.h"
#include "settings/IniFile.h"
#include "settings/LegendEncoding.h"

namespace ombrel {

namespace {

struct ByteKey {
    const char* key;
    SettingsField field;
};

// The one-byte keys in file order; `DynTime` (two bytes) goes between `Off` and `LED1Logic`.
constexpr ByteKey kBeforeDynTime[] = {
    {"Output", SettingsField::Output},
    {"On", SettingsField::On},
    {"Off", SettingsField::Off},
};
constexpr ByteKey kAfterDynTime[] = {
    {"LED1Logic", SettingsField::LED1Logic},
    {"LED2Logic", SettingsField::LED2Logic},
    {"LED3Logic", SettingsField::LED3Logic},
    {"Vibration", SettingsField::Vibration},
    {"LED1Bright", SettingsField::LED1Bright},
    {"LED2Bright", SettingsField::LED2Bright},
    {"LED3Bright", SettingsField::LED3Bright},
    {"FlashTime", SettingsField::FlashTime},
    {"LG1", SettingsField::LG1},
    {"LG2", SettingsField::LG2},
    {"Reaction", SettingsField::Reaction},
};
constexpr const char* kVersionKey = "Version";
constexpr const char* kDynTimeKey = "DynTime";
constexpr const char* kLegendKey = "Legend";

std::uint8_t LowByte(std::int32_t value) {
    return static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) & 0xFF);
}

}  // namespace

std::vector<NamedSetting> NamedSettings(const SettingsRecord& record) {
    std::vector<NamedSetting> named;
    for (const ByteKey& k : kBeforeDynTime) named.push_back({k.key, record[k.field]});
    named.push_back({kDynTimeKey, record.DynTime()});
    for (const ByteKey& k : kAfterDynTime) named.push_back({k.key, record[k.field]});
    return named;
}

SettingsSaveResult SaveSettingsFile(const std::string& path, const SettingsFileContent& content) {
    const auto failure = [&path]() {
        return SettingsSaveResult{Format(_("nach %s kann nicht geschrieben werden"), path.c_str())};
    };
    IniFile ini;
    if (ini.Load(path) == IniFile::LoadStatus::Unreadable) return failure();
    WriteSettingsContent(ini, content);
    if (!ini.Save(path)) return failure();
    return {};
}

void WriteSettingsContent(IniFile& ini, const SettingsFileContent& content) {
    ini.WriteInteger(kSettingsSection, kVersionKey, kSettingsFileVersion);
    for (const NamedSetting& setting : NamedSettings(content.record))
        ini.WriteInteger(kSettingsSection, setting.key, static_cast<std::int32_t>(setting.value));
    ini.WriteString(kSettingsSection, kLegendKey, LegendToFile(content.legend));
}

SettingsLoadResult LoadSettingsFile(const std::string& path) {
    IniFile ini;
    SettingsLoadResult result;
    result.fileRead = ini.Load(path) == IniFile::LoadStatus::Loaded;
    result.content = ReadSettingsContent(ini);
    return result;
}

SettingsFileContent ReadSettingsContent(const IniFile& ini) {
    SettingsFileContent content;
    SettingsRecord& r = content.record;
    // `Version` is written for the reader's eyes only: a file of any version loads alike.
    for (const ByteKey& k : kBeforeDynTime) {
        r[k.field] = LowByte(ini.ReadInteger(kSettingsSection, k.key, 0));
    }
    r.SetDynTime(static_cast<std::uint16_t>(
        static_cast<std::uint32_t>(ini.ReadInteger(kSettingsSection, kDynTimeKey, 0)) & 0xFFFF));
    for (const ByteKey& k : kAfterDynTime) {
        r[k.field] = LowByte(ini.ReadInteger(kSettingsSection, k.key, 0));
    }
    content.legend = LegendFromFile(ini.ReadString(kSettingsSection, kLegendKey, ""));
    return content;
}

namespace {

std::string CheckValue(const IniFile& ini, const std::string& path, const char* key,
                       std::int32_t highest) {
    if (!ini.HasKey(kSettingsSection, key))
        return Format(_("Datei %s: der Eintrag %s fehlt"), path.c_str(), key);
    const std::string text = ini.ReadString(kSettingsSection, key, "");
    const std::optional<std::int32_t> value = ParseIniInteger(text);
    if (!value || *value < 0 || *value > highest)
        return Format(_("Datei %s: %s=%s ist kein gültiger Wert (0 bis %d)"), path.c_str(), key,
                      text.c_str(), static_cast<int>(highest));
    return {};
}

}  // namespace

std::string CheckSettingsFile(const std::string& path) {
    IniFile ini;
    switch (ini.Load(path)) {
        case IniFile::LoadStatus::Loaded:
            break;
        case IniFile::LoadStatus::Missing:
            return Format(_("Datei %s nicht gefunden"), path.c_str());
        case IniFile::LoadStatus::Unreadable:
            return Format(_("Datei %s kann nicht gelesen werden"), path.c_str());
    }
    if (!ini.HasSection(kSettingsSection))
        return Format(_("Datei %s enthält keinen Abschnitt [%s]"), path.c_str(), kSettingsSection);
    for (const ByteKey& k : kBeforeDynTime)
        if (std::string problem = CheckValue(ini, path, k.key, 0xFF); !problem.empty())
            return problem;
    if (std::string problem = CheckValue(ini, path, kDynTimeKey, 0xFFFF); !problem.empty())
        return problem;
    for (const ByteKey& k : kAfterDynTime)
        if (std::string problem = CheckValue(ini, path, k.key, 0xFF); !problem.empty())
            return problem;
    return {};
}

}  // namespace ombrel
