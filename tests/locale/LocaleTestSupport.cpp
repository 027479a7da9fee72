/*
 * Implements the test helpers that create the process's QApplication, set or clear environment
 * variables, and save and restore locale state around a test.
 */
#include "locale/LocaleTestSupport.h"

#include <QApplication>
#include <clocale>
#include <cstdlib>

#include "locale/Localisation.h"

namespace ombrel::testing {
namespace {

std::optional<std::string> Get(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

void Put(const char* name, const std::optional<std::string>& value) {
    SetEnvironment(name, value ? value->c_str() : nullptr);
}

}  // namespace

// argc and argv are static because QApplication keeps referring to them for its whole life. The
// function-local static creates the application on the first call only and never deletes it.
void EnsureApplication() {
    static int argc = 1;
    static char name[] = "locale_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* application = new QApplication(argc, argv);
    (void)application;
}

void SetEnvironment(const char* name, const char* value) {
    if (value)
        ::setenv(name, value, 1);
    else
        ::unsetenv(name);
}

LocaleStateGuard::LocaleStateGuard()
    : lang_(Get("LANG")),
      lcAll_(Get("LC_ALL")),
      lcMessages_(Get("LC_MESSAGES")),
      language_(Get("LANGUAGE")),
      locale_(std::setlocale(LC_ALL, nullptr)),
      workingDirectory_(std::filesystem::current_path()) {}

// A variable that was unset was saved as nullopt, so Put unsets it again rather than setting it
// empty. The text domain is rebound last, once the working directory is back.
LocaleStateGuard::~LocaleStateGuard() {
    Put("LANG", lang_);
    Put("LC_ALL", lcAll_);
    Put("LC_MESSAGES", lcMessages_);
    Put("LANGUAGE", language_);
    std::setlocale(LC_ALL, locale_.c_str());
    std::filesystem::current_path(workingDirectory_);
    SetUpTextDomain(ProgramFolder());
}

}  // namespace ombrel::testing
