#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <random>
#include <string>

#include "settings/IniFile.h"
#include "support/TempDir.h"

namespace ombrel {
namespace {

TEST(IniFileTest, WritingAKeyReplacesOnlyItsLine) {
    IniFile ini = IniFile::FromText(
        "; made by hand\n"
        "[other]\n"
        "Output=7\n"
        "\n"
        "[Settings]\n"
        "  output = 1   \n"
        "# keep me\n"
        "On=20\n"
        "\n"
        "; about the last section\n"
        "[last]\n"
        "x=y\n");
    ini.WriteInteger("settings", "Output", 129);   // an existing key, other spelling
    ini.WriteString("settings", "Legend", "neu");  // a new key in an existing section
    ini.WriteString("extra", "a", "b");            // a new section
    EXPECT_EQ(ini.ToText(),
              "; made by hand\n"
              "[other]\n"
              "Output=7\n"
              "\n"
              "[Settings]\n"
              "Output=129\n"
              "# keep me\n"
              "On=20\n"
              "Legend=neu\n"
              "\n"
              "; about the last section\n"
              "[last]\n"
              "x=y\n"
              "\n"
              "[extra]\n"
              "a=b\n");
}

TEST(IniFileTest, NamesMatchInAnyLetterCaseAndTheFirstWins) {
    const IniFile ini = IniFile::FromText(
        "[SETTINGS]\nLEGEND = first  \nlegend=second\n[settings]\nOn=5\n[x]\nlegend=other\n");
    EXPECT_EQ(ini.ReadString("settings", "Legend", "-"), "first");
    EXPECT_EQ(ini.ReadString("Settings", "On", "-"), "-");  // only the first section counts
    EXPECT_EQ(ini.ReadString("nothere", "Legend", "dflt"), "dflt");
    EXPECT_EQ(ini.ReadString("x", "missing", "dflt"), "dflt");
}

// The one table of how a value reads as a number; the settings file and the window each
// show the wiring with a single case.
TEST(IniFileTest, IntegersDecimalOrHexElseTheDefault) {
    const struct {
        const char* text;
        std::int32_t value;
    } cases[] = {
        {"129", 129},
        {"0x81", 129},
        {"0X81", 129},
        {"$81", 129},
        {"$ff", 255},
        {" 42 ", 42},
        {"+7", 7},
        {"-1", -1},
        {"0xFFFFFFFF", -1},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"-2147483649", -5},
        {"abc", -5},
        {"12abc", -5},
        {"1a", -5},  // a digit worth the base itself
        {"129a", -5},
        {"0x", -5},
        {"$", -5},
        {"", -5},
        {"0x1G", -5},
        {"1 2", -5},
        {"2147483648", -5},
        {"0x100000000", -5},
        {"12;c", -5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const IniFile ini = IniFile::FromText(std::string("[s]\nk=") + c.text + "\n");
        EXPECT_EQ(ini.ReadInteger("s", "k", -5), c.value);
    }
    EXPECT_EQ(IniFile().ReadInteger("s", "k", 77), 77);  // a missing key
}

// Where reading and writing must agree on the lines: a '[' without its ']' starts no
// section, and a lone CR ends a line as CR LF and LF do.
TEST(IniFileTest, LinesAndSectionsAsTheProfileFunctionsSeeThem) {
    struct Case {
        const char* text;
        int value;  // of settings/On, 0 when there is none
    };
    const Case cases[] = {
        {"[SETTINGS\r\r\nOn=5\r\n", 0},  {"[settings\nOn=5\n", 0},
        {"[settings]\rOn=5\r", 5},       {"[settings]\r\r\nOn=5", 5},
        {"[ settings ]junk\nOn=5\n", 5}, {"[settings]\nx=1\rOn=5\n", 5},
        // Sections and keys without a name are lines like any other.
        {"[]\n=3\n[settings]\nOn=5\n", 5}, {"[settings]\n[ ]\nOn=5\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        IniFile ini = IniFile::FromText(c.text);
        EXPECT_EQ(ini.ReadInteger("settings", "On", 0), c.value);
        ini.WriteInteger("settings", "Off", 7);
        const IniFile again = IniFile::FromText(ini.ToText());
        EXPECT_EQ(again.ReadInteger("settings", "Off", 0), 7);
        EXPECT_EQ(again.ReadInteger("settings", "On", 0), c.value);
        EXPECT_EQ(again.ToText(), ini.ToText()) << "written text reads as the same lines";
    }
    // Written back with the file's own first line end.
    IniFile cr = IniFile::FromText("[s]\rk=1\r");
    cr.WriteInteger("s", "k", 2);
    EXPECT_EQ(cr.ToText(), "[s]\rk=2\r");
}

TEST(IniFileTest, ValuesAreReadUpTo2047Characters) {
    const std::string ascii(3000, 'a');
    std::string umlauts;
    for (int i = 0; i < 3000; ++i) umlauts += "\xC3\xA4";  // ä
    IniFile ini;
    ini.WriteString("s", "ascii", ascii);
    ini.WriteString("s", "umlauts", umlauts);
    ini.WriteString("s", "exact", ascii.substr(0, 2047));
    EXPECT_EQ(ini.ReadString("s", "ascii", ""), ascii.substr(0, 2047));
    EXPECT_EQ(ini.ReadString("s", "umlauts", ""), umlauts.substr(0, 2 * 2047));
    EXPECT_EQ(ini.ReadString("s", "exact", ""), ascii.substr(0, 2047));
    EXPECT_NE(ini.ToText().find(ascii), std::string::npos);  // written whole
    // A number behind 2047 blanks is cut off, so it reads as the default.
    ini.WriteString("s", "n", std::string(2047, ' ') + "x5");
    EXPECT_EQ(ini.ReadInteger("s", "n", 9), 9);
}

TEST(IniFileTest, AValueCannotAddLinesOfItsOwn) {
    IniFile ini = IniFile::FromText("[settings]\nOutput=1\n");
    ini.WriteString("settings", "Legend", "a\r\n[settings]\nOutput=7");
    EXPECT_EQ(ini.ReadInteger("settings", "Output", 0), 1);
    EXPECT_EQ(ini.ReadString("settings", "Legend", ""), "a  [settings] Output=7");
}

TEST(IniFileTest, KeepsLineEndsAndByteOrderMark) {
    IniFile crlf = IniFile::FromText("\xEF\xBB\xBF[s]\r\nk=1\r\n");
    EXPECT_EQ(crlf.ReadInteger("s", "k", 0), 1);
    crlf.WriteInteger("s", "k", 2);
    EXPECT_EQ(crlf.ToText(), "\xEF\xBB\xBF[s]\r\nk=2\r\n");
    // A last line without its line end is still read.
    EXPECT_EQ(IniFile::FromText("[s]\nk=3").ReadInteger("s", "k", 0), 3);
}

TEST(IniFileTest, RandomBytesParseAndStayWritable) {
    std::mt19937 random(4711);
    for (int round = 0; round < 50; ++round) {
        std::string bytes(static_cast<std::size_t>(random() % 4000), '\0');
        for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
        if (round % 2) {  // sprinkle structure in, so the parser meets half-made lines
            for (std::size_t i = 0; i < bytes.size(); i += 7) bytes[i] = "[]=\n;$"[random() % 6];
        }
        IniFile ini = IniFile::FromText(bytes);
        ini.ReadString("settings", "Legend", "");
        ini.ReadInteger("settings", "Output", 0);
        ini.WriteInteger("settings", "Output", 129);
        EXPECT_EQ(ini.ReadInteger("settings", "Output", 0), 129);
        EXPECT_EQ(IniFile::FromText(ini.ToText()).ReadInteger("settings", "Output", 0), 129);
    }
}

TEST(IniFileTest, LoadTellsMissingFromUnreadable) {
    testing::TempDir dir;
    IniFile ini = IniFile::FromText("[s]\nk=1\n");
    EXPECT_EQ(ini.Load(dir.path("none.ini")), IniFile::LoadStatus::Missing);
    EXPECT_EQ(ini.ReadInteger("s", "k", 0), 0);
    EXPECT_EQ(ini.Load(dir.path()), IniFile::LoadStatus::Unreadable);  // a directory
#ifndef _WIN32  // Windows has no FIFOs in its file system
    // A FIFO would block a plain read until someone writes into it.
    ASSERT_EQ(mkfifo(dir.path("fifo.ini").c_str(), 0600), 0);
    EXPECT_EQ(ini.Load(dir.path("fifo.ini")), IniFile::LoadStatus::Unreadable);
#endif
    dir.write("big.ini", std::string(IniFile::kMaxFileBytes + 1, 'x'));
    EXPECT_EQ(ini.Load(dir.path("big.ini")), IniFile::LoadStatus::Unreadable);

    dir.write("good.ini", "[s]\r\nk=5\r\n");
    EXPECT_EQ(ini.Load(dir.path("good.ini")), IniFile::LoadStatus::Loaded);
    EXPECT_EQ(ini.ReadInteger("s", "k", 0), 5);
}

TEST(IniFileTest, SaveReplacesTheFileAsAWhole) {
    testing::TempDir dir;
    const std::string path = dir.path("a.ini");
    IniFile ini = IniFile::FromText("[s]\nk=1\n");
    ASSERT_TRUE(ini.Save(path));
    EXPECT_EQ(dir.read("a.ini"), "[s]\nk=1\n");
    ini.WriteInteger("s", "k", 2);
    ASSERT_TRUE(ini.Save(path));
    EXPECT_EQ(dir.read("a.ini"), "[s]\nk=2\n");

    std::string detail;
    EXPECT_FALSE(ini.Save(dir.path("no/such/folder.ini"), &detail));
    EXPECT_FALSE(detail.empty());
}

}  // namespace
}  // namespace ombrel
