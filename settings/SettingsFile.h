#pragma once

#include <string>
#include <vector>

#include "settings/SettingsRecord.h"

namespace ombrel {

class IniFile;

// What a settings file holds: the 16 settings bytes and the free-text description
// (`edComment` in the window).
struct SettingsFileContent {
    SettingsRecord record;
    std::string legend;
};

inline constexpr const char* kSettingsSection = "settings";
// Written as `Version` into every settings file (the program's version 5.32); never read.
inline constexpr int kSettingsFileVersion = 532;

struct SettingsSaveResult {
    // Empty on success; otherwise the looked-up text "nach <file> kann nicht geschrieben
    // werden", for the window's error box.
    std::string error;
    bool ok() const { return error.empty(); }
};

// The fifteen settings under their file keys, in file order (`DynTime` as its two-byte
// value), for whatever shows a record by those names.
struct NamedSetting {
    const char* key;
    unsigned value;
};
std::vector<NamedSetting> NamedSettings(const SettingsRecord& record);

// Writes `Version`, the fifteen settings keys and `Legend` into the section `settings` of
// `path`. Other sections, keys and comments of an existing file are kept. The file is
// replaced as a whole in one step: after a failure it holds exactly its old bytes. An
// existing file that cannot be read is not overwritten (its other contents would be lost).
SettingsSaveResult SaveSettingsFile(const std::string& path, const SettingsFileContent& content);
// What SaveSettingsFile changes in the file's text, held in `ini`.
void WriteSettingsContent(IniFile& ini, const SettingsFileContent& content);

struct SettingsLoadResult {
    SettingsFileContent content;
    // False when the file was missing or could not be read; `content` is then what an empty
    // file gives (all bytes 0, empty legend), as a load never fails by itself.
    bool fileRead = false;
};

// Reads the fifteen settings keys and `Legend` from the section `settings`. Missing or
// malformed keys read as 0 (`Legend` as ""); a number keeps its low 8 bits (`DynTime` its
// low 16 bits, high byte into byte 1). `Version` is not evaluated.
SettingsLoadResult LoadSettingsFile(const std::string& path);
// What LoadSettingsFile reads from the file's text, held in `ini`.
SettingsFileContent ReadSettingsContent(const IniFile& ini);

// The strict reading a scripted transfer needs before anything goes to a unit: the file
// must be readable, have the section `settings` and all fifteen keys, each an integer in
// its range (0-255, `DynTime` 0-65535). Returns the first problem, looked up and naming
// the file, or "" when the file is good; LoadSettingsFile then reads exactly its values.
std::string CheckSettingsFile(const std::string& path);

}  // namespace ombrel
