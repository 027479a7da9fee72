#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "dongle/Text.h"
#include "locale/LocaleTestSupport.h"
#include "locale/Localisation.h"

namespace ombrel {
namespace {

// A user's locale environment; null leaves the variable unset.
struct UserLocale {
    const char* what;
    const char* lang;
    const char* lcAll;
    const char* lcMessages;
    const char* language;
};

const UserLocale kUserLocales[] = {
    {"nothing set", nullptr, nullptr, nullptr, nullptr},
    {"LANG=C", "C", nullptr, nullptr, nullptr},
    {"LANG=C.UTF-8", "C.UTF-8", nullptr, nullptr, nullptr},
    {"LC_ALL=C over a UTF-8 LANG", "C.UTF-8", "C", nullptr, nullptr},
    {"LC_ALL=POSIX", nullptr, "POSIX", nullptr, nullptr},
    {"LC_MESSAGES=C", "C.UTF-8", nullptr, "C", nullptr},
    {"a locale this machine lacks", "de_DE.UTF-8", nullptr, nullptr, nullptr},
    {"LANGUAGE asks for German first", "C.UTF-8", nullptr, nullptr, "de:fr"},
};

class LanguageChoiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::EnsureApplication();
        SetUpTextDomain(testing::ProgramFolder());
    }
    testing::LocaleStateGuard guard_;
};

TEST_F(LanguageChoiceTest, EnglishWhateverTheUsersLocale) {
    for (const auto& user : kUserLocales) {
        SCOPED_TRACE(user.what);
        testing::SetEnvironment("LANG", user.lang);
        testing::SetEnvironment("LC_ALL", user.lcAll);
        testing::SetEnvironment("LC_MESSAGES", user.lcMessages);
        testing::SetEnvironment("LANGUAGE", user.language);
        // What QApplication's constructor does, and a look-up glibc then caches.
        std::setlocale(LC_ALL, "");
        (void)_("Auslesen");

        std::ostringstream notes;
        EXPECT_EQ(UseLanguage("en", notes), LanguageResult::Active);
        EXPECT_EQ(notes.str(), "");
        EXPECT_STREQ(_("Auslesen"), "Read out");
        // Non-ASCII translations come out as UTF-8 even under a "C" character type.
        EXPECT_STREQ(_("Alle Daten aus dem Taster auslesen..."),
                     "All data from the switch pick out…");
        EXPECT_STREQ(_("Timeout..."), "Timeout...");
    }
}

}  // namespace
}  // namespace ombrel

namespace ombrel {
namespace {

// The catalog beside the program (build tree) or in the installed tree, relative to the
// program's folder, whichever holds it; beside the program wins.
TEST(LocaleFolderTest, BesideTheProgramThenInTheInstalledTree) {
    namespace fs = std::filesystem;
    struct Case {
        const char* what;
        bool beside;
        bool installed;
        const char* expected;  // relative to the scratch folder
    };
    const Case cases[] = {
        {"beside only", true, false, "bin/locale"},
        {"installed only", false, true, "share/ombrel-manager/locale"},
        {"both", true, true, "bin/locale"},
        {"neither", false, false, "bin/locale"},
    };
    for (const Case& c : cases) {
        const fs::path root =
            fs::temp_directory_path() / ("ombrel-locale-" + std::to_string(getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "bin");
        for (const auto& [wanted, where] :
             {std::pair{c.beside, "bin/locale"},
              std::pair{c.installed, "share/ombrel-manager/locale"}}) {
            if (!wanted) continue;
            fs::create_directories(root / where / "en/LC_MESSAGES");
            std::ofstream(root / where / "en/LC_MESSAGES/default.mo") << "catalog";
        }
        EXPECT_EQ(LocaleFolder(root / "bin"), (root / c.expected).lexically_normal()) << c.what;
        fs::remove_all(root);
    }
}

}  // namespace
}  // namespace ombrel
