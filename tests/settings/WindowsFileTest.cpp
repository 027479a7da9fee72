// Settings files travel between this program and its Windows installations: CR LF line
// ends, the legend in Windows-1252, values in quotes.
#include <gtest/gtest.h>

#include <string>

#include "settings/IniFile.h"
#include "settings/LegendEncoding.h"
#include "settings/SettingsFile.h"
#include "support/TempDir.h"

namespace ombrel {
namespace {

TEST(LegendEncodingTest, WindowsCodePageWhereEveryCharacterFitsUtf8Otherwise) {
    struct Case {
        const char* text;  // UTF-8, as the window holds it
        const char* file;  // the bytes written
    };
    const Case cases[] = {
        {"Standardwerte", "Standardwerte"},
        {"Öffner, 150 ms",
         "\xD6"
         "ffner, 150 ms"},
        {"Prüfung € 5 – „gut“",
         "Pr\xFC"
         "fung \x80 5 \x96 \x84gut\x93"},
        {"Ω-Sensor", "\xCE\xA9-Sensor"},  // no Omega in the code page: all of it in UTF-8
        // In the code page these are the bytes of "ü", and would read back as that.
        {"Ã¼ber",
         "\xC3\x83\xC2\xBC"
         "ber"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LegendToFile(c.text), c.file) << c.text;
        EXPECT_EQ(LegendFromFile(c.file), c.text) << c.text;
    }
}

TEST(LegendEncodingTest, BytesThatAreNoUtf8ReadAsWindows1252) {
    struct Case {
        const char* file;
        const char* text;
    };
    const Case cases[] = {
        {"K\xFChlraum", "Kühlraum"},
        {"\x80 5", "€ 5"},  // the euro sign, where Latin-1 has a control
        {"\x8A\x9A\x9F", "ŠšŸ"},
        {"a\x81z", "a\xC2\x81z"},   // unassigned in the code page: kept as its number
        {"\xC3\x28", "\xC3\x83("},  // a broken UTF-8 sequence
        {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},  // a surrogate is no UTF-8
    };
    for (const Case& c : cases) EXPECT_EQ(LegendFromFile(c.file), c.text) << c.text;
}

// The smallest character of each UTF-8 length is UTF-8; the same character spelt one byte
// longer (overlong) is not, so the legend reads as the code page.
TEST(LegendEncodingTest, ShortestFormsAreUtf8AndOverlongOnesAreNot) {
    const struct {
        const char* file;
        const char* text;
    } cases[] = {
        {"\xC2\x80", "\xC2\x80"},                  // U+0080
        {"\xE0\xA0\x80", "\xE0\xA0\x80"},          // U+0800
        {"\xF0\x90\x80\x80", "\xF0\x90\x80\x80"},  // U+10000
        {"\xC1\xBF", "Á¿"},                        // U+007F in two bytes
        {"\xE0\x9F\xBF", "àŸ¿"},                   // U+07FF in three
        {"\xF0\x8F\xBF\xBF", "ð\xC2\x8F¿¿"},       // U+FFFF in four
    };
    for (const auto& c : cases) EXPECT_EQ(LegendFromFile(c.file), c.text) << c.text;
}

// The published Windows-1252 code page's bytes 0x80-0x9F, both ways; the five it leaves
// unassigned are read as their own numbers and never written.
TEST(LegendEncodingTest, EveryByteOfTheCodePagesHighControlRange) {
    const struct {
        unsigned char byte;
        const char* character;
    } assigned[] = {
        {0x80, "€"}, {0x82, "‚"}, {0x83, "ƒ"}, {0x84, "„"}, {0x85, "…"}, {0x86, "†"}, {0x87, "‡"},
        {0x88, "ˆ"}, {0x89, "‰"}, {0x8A, "Š"}, {0x8B, "‹"}, {0x8C, "Œ"}, {0x8E, "Ž"}, {0x91, "‘"},
        {0x92, "’"}, {0x93, "“"}, {0x94, "”"}, {0x95, "•"}, {0x96, "–"}, {0x97, "—"}, {0x98, "˜"},
        {0x99, "™"}, {0x9A, "š"}, {0x9B, "›"}, {0x9C, "œ"}, {0x9E, "ž"}, {0x9F, "Ÿ"},
    };
    for (const auto& a : assigned) {
        const std::string file(1, static_cast<char>(a.byte));
        EXPECT_EQ(LegendFromFile(file), a.character) << std::hex << int{a.byte};
        EXPECT_EQ(LegendToFile(a.character), file) << a.character;
    }
    for (const unsigned char unassigned : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) {
        const std::string asUtf8 = {'\xC2', static_cast<char>(unassigned)};
        EXPECT_EQ(LegendFromFile(std::string(1, static_cast<char>(unassigned))), asUtf8);
        // Not in the code page, so the whole legend stays UTF-8.
        EXPECT_EQ(LegendToFile(asUtf8), asUtf8);
    }
}

TEST(IniQuotesTest, OnePairOfMatchingQuotesIsTakenOff) {
    struct Case {
        const char* value;
        const char* read;
    };
    const Case cases[] = {
        {"\"Halle 3\"", "Halle 3"},
        {"'Halle 3'", "Halle 3"},
        {"\"Halle 3'", "\"Halle 3'"},
        {"\"\"", ""},
        {"\"", "\""},
        {"\"a\"b\"", "a\"b"},
        {"\"\"x\"\"", "\"x\""},
        {"Halle \"3\"", "Halle \"3\""},
    };
    for (const Case& c : cases) {
        const IniFile ini = IniFile::FromText(std::string("[s]\nk=") + c.value + "\n");
        EXPECT_EQ(ini.ReadString("s", "k", "-"), c.read) << c.value;
    }
    EXPECT_EQ(IniFile::FromText("[s]\nk=\"150\"\n").ReadInteger("s", "k", 0), 150);

    // A value in quotes of its own comes back as written.
    for (const char* value : {"\"Kunde A\"", "'x'", "\"", "plain"}) {
        IniFile ini;
        ini.WriteString("s", "k", value);
        EXPECT_EQ(ini.ReadString("s", "k", "-"), value);
    }
}

TEST(WindowsSettingsFileTest, AFileAsTheWindowsProgramWritesIt) {
    testing::TempDir dir;
    dir.write("windows.ini",
              "[settings]\r\n"
              "Version=532\r\n"
              "Output=\"129\"\r\n"
              "On=150\r\n"
              "Off=120\r\n"
              "DynTime=150\r\n"
              "Reaction=2\r\n"
              "Legend=\"K\xFChlraum \x80 5\"\r\n");
    const SettingsLoadResult loaded = LoadSettingsFile(dir.path("windows.ini"));
    ASSERT_TRUE(loaded.fileRead);
    EXPECT_EQ(loaded.content.record.Output(), 129);
    EXPECT_EQ(loaded.content.legend, "Kühlraum € 5");

    ASSERT_TRUE(
        SaveSettingsFile(dir.path("windows.ini"), {loaded.content.record, "Prüfstand"}).ok());
    const std::string bytes = dir.read("windows.ini");
    EXPECT_NE(bytes.find("\r\nLegend=Pr\xFC"
                         "fstand\r\n"),
              std::string::npos)
        << bytes;
    EXPECT_EQ(bytes.find("\r\n\n"), std::string::npos) << "CR LF kept throughout";
    EXPECT_EQ(LoadSettingsFile(dir.path("windows.ini")).content.legend, "Prüfstand");
}

}  // namespace
}  // namespace ombrel
