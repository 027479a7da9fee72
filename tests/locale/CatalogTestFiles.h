#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace ombrel::testing {

// The built program's folder, with the compiled English catalog in locale/ beside it.
inline std::filesystem::path BuiltProgramFolder() {
    return OMBREL_PROGRAM_DIR;
}

inline std::filesystem::path EnglishCatalog() {
    return BuiltProgramFolder() / "locale/en/LC_MESSAGES/default.mo";
}

// The small catalog with plural forms and contexts: en/LC_MESSAGES/fixture.mo (little-endian)
// and fixture-big.mo (big-endian) in this folder.
inline std::filesystem::path FixtureFolder() {
    return OMBREL_FIXTURE_DIR;
}

inline std::string FileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace ombrel::testing
