#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace ombrel::testing {

// The folder of the built program, with the compiled catalog in locale/ beside it.
inline std::filesystem::path ProgramFolder() {
    return OMBREL_PROGRAM_DIR;
}

// The one QApplication of the test process. Its constructor sets the process locale from
// the environment, as in the program, so every fixture creates it before anything else.
void EnsureApplication();

// Puts back the locale environment, the process locale, the working directory and the
// text domain's binding when a test ends.
class LocaleStateGuard {
public:
    LocaleStateGuard();
    ~LocaleStateGuard();
    LocaleStateGuard(const LocaleStateGuard&) = delete;
    LocaleStateGuard& operator=(const LocaleStateGuard&) = delete;

private:
    std::optional<std::string> lang_, lcAll_, lcMessages_, language_;
    std::string locale_;
    std::filesystem::path workingDirectory_;
};

// Sets the variable, or removes it for a null value.
void SetEnvironment(const char* name, const char* value);

}  // namespace ombrel::testing
