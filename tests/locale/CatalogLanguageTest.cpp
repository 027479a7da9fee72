/*
 * Checks UseLanguage and the `_` look-up against the built program's English catalog: which result
 * and notes each language code gives, which texts change and which stay as written. The fixture
 * rebinds the text domain to the built program's folder before and after each test, so a test that
 * binds a scratch folder does not affect later ones.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "dongle/Text.h"
#include "locale/CatalogTestFiles.h"
#include "locale/Localisation.h"

// The language choice and the look-up `_` as the command line uses them, without Qt: on
// Linux over glibc's gettext, on Windows over the program's own catalog reader.
namespace ombrel {
namespace {

struct LookUp {
    const char* german;
    const char* english;
};

// Rows without a catalog entry (trailing blank, lower case) come back unchanged. The empty string
// must stay empty rather than return the catalog header.
const LookUp kEnglish[] = {
    {"Ausgangstest ist gestartet", "Output test is started"},
    {"&Verbinden", "&Connect"},
    {"NC (Öffner)", "NC (Opener)"},
    {"Alle Daten aus dem Taster auslesen...", "All data from the switch pick out\u2026"},
    {"Programmierung erfolgreich!\nBitte neu verbinden!",
     "Programming successfully!\nPlease, anew connect!"},
    {"Timeout...", "Timeout..."},
    {"Ausgangstest ist gestartet ", "Ausgangstest ist gestartet "},
    {"auslesen", "auslesen"},
    {"", ""},
};

class CatalogLanguageTest : public ::testing::Test {
protected:
    void SetUp() override { SetUpTextDomain(testing::BuiltProgramFolder()); }
    void TearDown() override { SetUpTextDomain(testing::BuiltProgramFolder()); }
};

TEST_F(CatalogLanguageTest, EnglishFromTheCatalogBesideTheProgram) {
    for (const char* language : {"en", "en_GB"}) {
        SCOPED_TRACE(language);
        std::ostringstream notes;
        ASSERT_EQ(UseLanguage(language, notes), LanguageResult::Active);
        EXPECT_EQ(notes.str(), "");
        for (const auto& lookUp : kEnglish) {
            SCOPED_TRACE(lookUp.german);
            EXPECT_STREQ(_(lookUp.german), lookUp.english);
        }
    }
}

TEST_F(CatalogLanguageTest, NoCatalogLeavesEveryTextGerman) {
    ASSERT_EQ(UseLanguage("en"), LanguageResult::Active);
    std::ostringstream notes;
    // A language without a catalog gives NoCatalog with no note, and the English looked up just
    // before no longer shows.
    EXPECT_EQ(UseLanguage("fr", notes), LanguageResult::NoCatalog);
    EXPECT_EQ(notes.str(), "");
    EXPECT_STREQ(_("Ausgangstest ist gestartet"), "Ausgangstest ist gestartet");
    EXPECT_STREQ(_("Auslesen"), "Auslesen");

    ASSERT_EQ(UseLanguage("en"), LanguageResult::Active);
    EXPECT_STREQ(_("Auslesen"), "Read out");
}

TEST_F(CatalogLanguageTest, ABrokenCatalogIsReportedAndChangesNothing) {
    const auto program = std::filesystem::temp_directory_path() / "ombrel-broken-catalog";
    std::filesystem::remove_all(program);
    std::filesystem::create_directories(program / "locale/en/LC_MESSAGES");
    // The file is in the right place but its bytes are not a catalog, so the language is found yet
    // cannot be loaded.
    std::ofstream(program / "locale/en/LC_MESSAGES/default.mo", std::ios::binary)
        << "not a message catalog";
    SetUpTextDomain(program);

    const std::string before = _("Auslesen");
    std::ostringstream notes;
    EXPECT_EQ(UseLanguage("en", notes), LanguageResult::NotAnswering);
    EXPECT_NE(notes.str().find("default.mo"), std::string::npos) << notes.str();
    EXPECT_EQ(_("Auslesen"), before);
    std::filesystem::remove_all(program);
}

}  // namespace
}  // namespace ombrel
