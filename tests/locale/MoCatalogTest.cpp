#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "locale/CatalogTestFiles.h"
#include "locale/MoCatalog.h"

namespace ombrel {
namespace {

const char* Answer(const MoCatalog& catalog, const char* text) {
    const char* translation = catalog.Find(text);
    return translation != nullptr ? translation : "(none)";
}

// The little-endian word at `offset` of a catalog file.
std::uint32_t WordAt(const std::string& bytes, std::size_t offset) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[offset + i]);
    return value;
}

struct Expected {
    const char* original;
    const char* translation;
};

// What gettext answers for the fixture's entries (MoGlibcAgreementTest shows it does).
const Expected kFixtureAnswers[] = {
    {"Apfel", "apple"},   // the singular finds the entry with plural forms
    {"Äpfel", "(none)"},  // the plural alone is no message ID
    {"Öffnen", "Open"},
    {"Datei", "File"},                 // the entry without context
    {"Menü\004Datei", "File (menu)"},  // gettext's key of an entry with context
    {"Schließen", "(none)"},           // only with a context in the catalog
    {"Zeile\nzwei", "Line\ntwo"},
    {"Zeile", "(none)"},
    {"apfel", "(none)"},
    {"Apfel ", "(none)"},
};

TEST(MoCatalogTest, FindsAsGettextInEitherByteOrder) {
    for (const char* file : {"en/LC_MESSAGES/fixture.mo", "fixture-big.mo"}) {
        SCOPED_TRACE(file);
        const auto catalog = MoCatalog::Load(testing::FixtureFolder() / file);
        ASSERT_TRUE(catalog.has_value());
        for (const auto& expected : kFixtureAnswers) {
            SCOPED_TRACE(expected.original);
            EXPECT_STREQ(Answer(*catalog, expected.original), expected.translation);
        }
        const std::string header = Answer(*catalog, "");
        EXPECT_EQ(header.rfind("Project-Id-Version: catalog fixture\n", 0), 0u) << header;
    }
}

TEST(MoCatalogTest, TheEnglishCatalogAnswersItsEntries) {
    const auto catalog = MoCatalog::Load(testing::EnglishCatalog());
    ASSERT_TRUE(catalog.has_value());
    EXPECT_STREQ(catalog->Find("Ausgangstest ist gestartet"), "Output test is started");
    EXPECT_STREQ(catalog->Find("NC (Öffner)"), "NC (Opener)");
    EXPECT_STREQ(catalog->Find("Alle Daten aus dem Taster auslesen..."),
                 "All data from the switch pick out\u2026");
    EXPECT_EQ(catalog->Find("Timeout..."), nullptr);
    // Every message and the header, in the order of the file (sorted by their bytes).
    const std::string file = testing::FileBytes(testing::EnglishCatalog());
    const auto originals = catalog->Originals();
    ASSERT_EQ(originals.size(), WordAt(file, 8));
    EXPECT_EQ(originals.front(), "");
    EXPECT_EQ(originals[1], "%d Ports gefunden:");
    EXPECT_EQ(originals.back(), "Übertragen");
}

TEST(MoCatalogTest, NoFileIsNoCatalog) {
    EXPECT_FALSE(MoCatalog::Load(testing::FixtureFolder() / "no-such.mo").has_value());
    EXPECT_FALSE(MoCatalog::Load(testing::FixtureFolder()).has_value());  // a folder
}

void PutWord(std::string& bytes, std::size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>(value >> (8 * i));
}

TEST(MoCatalogTest, MalformedFilesAreNoCatalog) {
    const std::string good =
        testing::FileBytes(testing::FixtureFolder() / "en/LC_MESSAGES/fixture.mo");
    ASSERT_GT(good.size(), 28u);
    ASSERT_TRUE(MoCatalog::Parse(good).has_value());
    const std::uint32_t originals = WordAt(good, 12);
    const std::uint32_t translations = WordAt(good, 16);

    struct Case {
        const char* what;
        std::string bytes;
    };
    auto with = [&](std::size_t offset, std::uint32_t value) {
        std::string bytes = good;
        PutWord(bytes, offset, value);
        return bytes;
    };
    const Case cases[] = {
        {"empty file", ""},
        {"only the magic number", good.substr(0, 4)},
        {"header cut short", good.substr(0, 27)},
        {"tables cut short", good.substr(0, originals + 12)},
        {"strings cut short", good.substr(0, good.size() / 2 + 20)},
        {"last NUL missing", good.substr(0, good.size() - 1)},
        {"wrong magic number", with(0, 0x950412df)},
        {"unknown major revision", with(4, 0x00020000)},
        {"count beyond the file", with(8, 0x10000000)},
        {"largest count", with(8, 0xffffffff)},
        {"originals table beyond the file", with(12, 0xfffffff0)},
        {"translations table at the file's end", with(16, static_cast<std::uint32_t>(good.size()))},
        {"string offset beyond the file", with(originals + 4, 0xffffffff)},
        {"string length beyond the file", with(translations + 8, 0xffffffff)},
        {"string without its NUL", with(originals, WordAt(good, originals) + 1)},
        {"not a catalog at all", std::string(200, 'x')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(MoCatalog::Parse(c.bytes).has_value());
    }
}

}  // namespace
}  // namespace ombrel
