#include <gtest/gtest.h>
#include <libintl.h>

#include <string>
#include <vector>

#include "locale/CatalogTestFiles.h"
#include "locale/Localisation.h"
#include "locale/MoCatalog.h"

// The catalog reader of the Windows build answers exactly as glibc's gettext does for the
// same files: every message of the program's catalog, near misses of each, and the fixture's
// plural forms and contexts.
namespace ombrel {
namespace {

std::string ReaderAnswer(const MoCatalog& catalog, const std::string& text) {
    const char* translation = catalog.Find(text);
    return translation != nullptr ? translation : text;
}

// Each text, and texts that differ from it by a blank, a letter's case or a cut.
std::vector<std::string> TextsNear(const std::string& original) {
    std::vector<std::string> texts{original, original + " ", " " + original};
    if (!original.empty()) {
        texts.push_back(original.substr(0, original.size() - 1));
        std::string otherCase = original;
        otherCase[0] = static_cast<char>(otherCase[0] ^ 0x20);
        texts.push_back(otherCase);
    }
    return texts;
}

class MoGlibcAgreementTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetUpTextDomain(testing::BuiltProgramFolder());
        ASSERT_EQ(UseLanguage("en"), LanguageResult::Active);
    }
};

TEST_F(MoGlibcAgreementTest, EveryMessageOfTheProgramsCatalog) {
    const auto catalog = MoCatalog::Load(testing::EnglishCatalog());
    ASSERT_TRUE(catalog.has_value());
    const auto originals = catalog->Originals();
    ASSERT_GT(originals.size(), 131u);
    for (const auto original : originals) {
        for (const auto& text : TextsNear(std::string(original))) {
            SCOPED_TRACE(text);
            EXPECT_EQ(ReaderAnswer(*catalog, text), ::dgettext(kTextDomain, text.c_str()));
        }
    }
}

TEST_F(MoGlibcAgreementTest, PluralFormsAndContexts) {
    // gettext finds en/LC_MESSAGES/fixture.mo as the catalog of the domain "fixture".
    ::bindtextdomain("fixture", testing::FixtureFolder().c_str());
    ::bind_textdomain_codeset("fixture", "UTF-8");
    const auto catalog = MoCatalog::Load(testing::FixtureFolder() / "en/LC_MESSAGES/fixture.mo");
    ASSERT_TRUE(catalog.has_value());
    for (const char* text : {"", "Apfel", "Äpfel", "Öffnen", "Datei", "Menü\004Datei", "Schließen",
                             "Knopf\004Schließen", "Zeile\nzwei", "Zeile", "Apfel "}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ReaderAnswer(*catalog, text), ::dgettext("fixture", text));
    }
}

}  // namespace
}  // namespace ombrel
