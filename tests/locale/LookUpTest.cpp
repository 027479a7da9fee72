/*
 * Tests the look-up of German program texts in the English catalog through both `_` and
 * TranslateText: exact answers, unchanged texts that have no entry, German when the catalog is
 * missing or broken, and a relative program folder. The fixture's LocaleStateGuard is built before
 * SetUp runs, so the environment, process locale, working directory and text domain binding are
 * put back after each test.
 */
#include <gtest/gtest.h>

#include <QString>
#include <QTemporaryDir>
#include <clocale>
#include <fstream>
#include <sstream>

#include "app/localisation/WindowTranslation.h"
#include "dongle/Text.h"
#include "locale/LocaleTestSupport.h"
#include "locale/Localisation.h"

namespace ombrel {
namespace {

struct LookUp {
    const char* german;
    const char* english;
};

// German program texts and what the English user sees.
const LookUp kLookUps[] = {
    {"Ausgangstest ist gestartet", "Output test is started"},
    {"Schnell(50ms)", "Fast(50ms)"},
    {"Mittel(100ms)", "Medicine(100ms)"},
    {"Langsam(200ms)", "Slowly(200ms)"},
    {"&Verbinden", "&Connect"},
    {"Einstellungen (*.ini)|*.ini", "Settings (*.ini)|*.ini"},
    {"Gerät wurde ausgelesen!", "Device are read correctly!"},
    {"Alle Daten aus dem Taster auslesen...", "All data from the switch pick out…"},
    {"Programmierung erfolgreich!\nBitte neu verbinden!",
     "Programming successfully!\nPlease, anew connect!"},
    // A failed transfer reads as an error, not as the start of a transfer.
    {"Fehler beim Übertragen der Einstellungen !", "Error while transferring the settings!"},
    {"Übertrage die Einstellungen...", "Transfer settings…"},
    // The caption's prefix; the version digits are appended after the look-up.
    {"Ombrel-Manager V", "Ombrel-Manager V"},
    // Entries the program never looks up: the application title and the calibration
    // results are shown as written, because the look-up would change them.
    {"Ombrel-Manager", "Ombrel-Manager V"},
    {"Abgleich Reaktion [langsam] OK: [ %d ]", "Reference for reaction [slowly] OK: [ %d ]"},
    // No entry: unchanged.
    {"Timeout...", "Timeout..."},
    {"---------OK---------", "---------OK---------"},
    {"FlipFlop", "FlipFlop"},
    {"code (*.hex)|*.hex", "code (*.hex)|*.hex"},
    // Blanks, case and accelerator marks count.
    {"Ausgangstest ist gestartet ", "Ausgangstest ist gestartet "},
    {" Auslesen", " Auslesen"},
    {"auslesen", "auslesen"},
    {"Verbinden", "Verbinden"},
};

class LookUpTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::EnsureApplication();
        SetUpTextDomain(testing::ProgramFolder());
    }
    testing::LocaleStateGuard guard_;
};

TEST_F(LookUpTest, EnglishCatalogAnswersEveryTextExactly) {
    ASSERT_EQ(UseLanguage("en"), LanguageResult::Active);
    for (const auto& row : kLookUps) {
        SCOPED_TRACE(row.german);
        // Both look-up paths must give the same text for each row.
        EXPECT_STREQ(_(row.german), row.english);
        EXPECT_EQ(TranslateText(QString::fromUtf8(row.german)), QString::fromUtf8(row.english));
    }
    // Format fills %d into the translated pattern after the look-up, giving "3 Ports found:".
    EXPECT_EQ(Format(_("%d Ports gefunden:"), 3), "3 Ports found:");
    // Only the prefix is looked up; appending "5.32" afterwards keeps the version out of the
    // message ID.
    EXPECT_EQ(std::string(_("Ombrel-Manager V")) + "5.32", "Ombrel-Manager V5.32");
    // The empty message would be the catalog's header.
    EXPECT_EQ(TranslateText(QString()), QString());
    // Size 10 keeps the NUL and the trailing x: "Auslesen" (8 bytes), then NUL, then x. The whole
    // text has no entry and must come back as given, not cut at the NUL and answered as "Read
    // out".
    const QString withNul = QString::fromUtf8("Auslesen\0x", 10);
    EXPECT_EQ(TranslateText(withNul), withNul);
}

TEST_F(LookUpTest, WithoutTheCatalogEveryTextStaysGerman) {
    ASSERT_EQ(UseLanguage("en"), LanguageResult::Active);
    ASSERT_STREQ(_("Auslesen"), "Read out");  // an earlier English look-up is cached

    QTemporaryDir emptyProgramFolder;
    // The empty temporary folder has no locale folder, which counts as no catalog: the result is
    // NoCatalog with no note, and the cached English must not show.
    SetUpTextDomain(emptyProgramFolder.path().toStdString());
    std::ostringstream notes;
    EXPECT_EQ(UseLanguage("en", notes), LanguageResult::NoCatalog);
    EXPECT_EQ(notes.str(), "");
    for (const auto& row : kLookUps) {
        SCOPED_TRACE(row.german);
        EXPECT_STREQ(_(row.german), row.german);
        EXPECT_EQ(TranslateText(QString::fromUtf8(row.german)), QString::fromUtf8(row.german));
    }
    EXPECT_EQ(std::string(_("Ombrel-Manager V")) + "5.32", "Ombrel-Manager V5.32");
}

// After English, a language without a catalog must give German at once, not the English still
// cached.
TEST_F(LookUpTest, LanguageWithoutCatalogGivesGermanAfterEnglish) {
    ASSERT_EQ(UseLanguage("en"), LanguageResult::Active);
    ASSERT_STREQ(_("Auslesen"), "Read out");
    EXPECT_EQ(UseLanguage("fr"), LanguageResult::NoCatalog);
    EXPECT_STREQ(_("Auslesen"), "Auslesen");
    // A regional code falls back to its first two letters.
    EXPECT_EQ(UseLanguage("en_GB"), LanguageResult::Active);
    EXPECT_STREQ(_("Auslesen"), "Read out");
}

TEST_F(LookUpTest, RelativeProgramFolderSurvivesAChangeOfWorkingDirectory) {
    std::filesystem::current_path(testing::ProgramFolder().parent_path());
    // Binding a relative folder name must return an absolute path equal to ProgramFolder()/locale,
    // so the later change of working directory to "/" does not break the look-up.
    const auto bound = SetUpTextDomain(testing::ProgramFolder().filename());
    EXPECT_TRUE(bound.is_absolute());
    EXPECT_EQ(bound, (testing::ProgramFolder() / "locale").lexically_normal());
    std::filesystem::current_path("/");
    ASSERT_EQ(UseLanguage("en"), LanguageResult::Active);
    EXPECT_STREQ(_("Auslesen"), "Read out");
}

TEST_F(LookUpTest, BrokenCatalogIsReportedToTheDeveloperAndTextsStayGerman) {
    QTemporaryDir programFolder;
    const std::filesystem::path folder = programFolder.path().toStdString();
    std::filesystem::create_directories(folder / "locale/en/LC_MESSAGES");
    std::ofstream(folder / "locale/en/LC_MESSAGES/default.mo") << "not a catalog";
    SetUpTextDomain(folder);
    // Saved to show that a failed UseLanguage leaves the process's LC_MESSAGES setting as it was.
    const std::string localeBefore = std::setlocale(LC_MESSAGES, nullptr);

    std::ostringstream notes;
    EXPECT_EQ(UseLanguage("en", notes), LanguageResult::NotAnswering);
    // The note must name the full path of the broken file.
    EXPECT_NE(notes.str().find((folder / "locale/en/LC_MESSAGES/default.mo").string()),
              std::string::npos)
        << notes.str();
    EXPECT_STREQ(_("Auslesen"), "Auslesen");
    EXPECT_EQ(std::setlocale(LC_MESSAGES, nullptr), localeBefore);
}

}  // namespace
}  // namespace ombrel
