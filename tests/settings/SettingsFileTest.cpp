#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>

#include "settings/SettingsFile.h"
#include "support/TempDir.h"

namespace ombrel {
namespace {

SettingsRecord Sample() {
    SettingsRecord r;
    r.SetOutputParts({1, 0, false, true});  // Dynamisch, NC (Öffner)
    r.SetDynTime(150);
    r.SetLED1Logic(0x81);
    r.SetLED2Logic(0x02);
    r.SetLED3Logic(0xFF);
    r.SetOn(50);
    r.SetOff(60);
    r.SetVibration(1);
    r.SetLED1Bright(1);
    r.SetLED2Bright(2);
    r.SetLED3Bright(4);
    r.SetFlashTime(120);
    r.SetLG1(0x7F);
    r.SetLG2(0x05);
    r.SetReaction(2);
    return r;
}

const char* const kSampleFile =
    "[settings]\n"
    "Version=532\n"
    "Output=129\n"
    "On=50\n"
    "Off=60\n"
    "DynTime=150\n"
    "LED1Logic=129\n"
    "LED2Logic=2\n"
    "LED3Logic=255\n"
    "Vibration=1\n"
    "LED1Bright=1\n"
    "LED2Bright=2\n"
    "LED3Bright=4\n"
    "FlashTime=120\n"
    "LG1=127\n"
    "LG2=5\n"
    "Reaction=2\n"
    "Legend=Standardwerte\n";

class SettingsFileTest : public ::testing::Test {
protected:
    testing::TempDir dir;
};

TEST_F(SettingsFileTest, NewFileHasEveryKeyInOrder) {
    ASSERT_TRUE(SaveSettingsFile(dir.path("a.ini"), {Sample(), "Standardwerte"}).ok());
    EXPECT_EQ(dir.read("a.ini"), kSampleFile);

    const SettingsLoadResult loaded = LoadSettingsFile(dir.path("a.ini"));
    EXPECT_TRUE(loaded.fileRead);
    EXPECT_EQ(loaded.content.record, Sample());
    EXPECT_EQ(loaded.content.legend, "Standardwerte");
}

TEST_F(SettingsFileTest, OutputWithDynamicButtonEvaluation) {
    SettingsRecord r = Sample();
    r.SetOutputParts({1, 3, true, true});
    ASSERT_TRUE(SaveSettingsFile(dir.path("a.ini"), {r, ""}).ok());
    EXPECT_NE(dir.read("a.ini").find("\nOutput=205\n"), std::string::npos);
    EXPECT_EQ(LoadSettingsFile(dir.path("a.ini")).content.record.Output(), 205);
}

TEST_F(SettingsFileTest, ValuesBecomeRecordBytes) {
    // How a value reads as a number is IniFile's table; here the keys and the bytes.
    dir.write("a.ini",
              "[Settings]\n"
              "output=0x81\n"
              "DynTime=150\n"
              "LED1Logic=300\n"  // low 8 bits: 44
              "LED2Logic=-1\n"
              "Reaction=2\n"
              "Version=1\n");  // another version loads alike
    const SettingsRecord r = LoadSettingsFile(dir.path("a.ini")).content.record;
    SettingsRecord expected;
    expected.SetOutput(129);
    expected.SetDynTime(150);
    expected.SetLED1Logic(44);
    expected.SetLED2Logic(0xFF);
    expected.SetReaction(2);
    EXPECT_EQ(r, expected);
    EXPECT_EQ(r[1], 0x00);
    EXPECT_EQ(r[2], 0x96);

    dir.write("b.ini", "[settings]\nDynTime=70000\nLegend=  mit Blanks  \n");
    const SettingsFileContent b = LoadSettingsFile(dir.path("b.ini")).content;
    EXPECT_EQ(b.record.DynTime(), 70000 & 0xFFFF);
    EXPECT_EQ(b.legend, "mit Blanks");
}

TEST_F(SettingsFileTest, SaveKeepsOtherSectionsAndReplacesOnlyItsKeys) {
    dir.write("a.ini",
              "; Werkseinstellung Halle 3\r\n"
              "[settings]\r\n"
              "Output=7\r\n"
              "Extra=behalten\r\n"
              "Legend=alt\r\n"
              "\r\n"
              "[Kunde]\r\n"
              "Name=Muster\r\n");
    ASSERT_TRUE(SaveSettingsFile(dir.path("a.ini"), {Sample(), "neu"}).ok());
    EXPECT_EQ(dir.read("a.ini"),
              "; Werkseinstellung Halle 3\r\n"
              "[settings]\r\n"
              "Output=129\r\n"
              "Extra=behalten\r\n"
              "Legend=neu\r\n"
              "Version=532\r\n"
              "On=50\r\n"
              "Off=60\r\n"
              "DynTime=150\r\n"
              "LED1Logic=129\r\n"
              "LED2Logic=2\r\n"
              "LED3Logic=255\r\n"
              "Vibration=1\r\n"
              "LED1Bright=1\r\n"
              "LED2Bright=2\r\n"
              "LED3Bright=4\r\n"
              "FlashTime=120\r\n"
              "LG1=127\r\n"
              "LG2=5\r\n"
              "Reaction=2\r\n"
              "\r\n"
              "[Kunde]\r\n"
              "Name=Muster\r\n");
    EXPECT_EQ(LoadSettingsFile(dir.path("a.ini")).content.record, Sample());
}

// What cannot be written: the old file keeps every byte, and the error names the file.
TEST_F(SettingsFileTest, FailedSaveLeavesTheOldFileAndSaysSo) {
    const std::string old = "[settings]\nOutput=7\n; alt\n";
    struct Case {
        const char* name;
        std::string path;
        std::string oldBytesAt;  // "" when there is no old file to compare
    };
    std::vector<Case> cases;

    const std::string longName(255, 'x');
#ifndef _WIN32  // Windows limits whole paths rather than names, and has no mode bits
    // A name at the file system's length limit leaves no room for a temporary file beside
    // it; that fails for root as well.
    dir.write(longName, old);
    cases.push_back({"no room for the temporary file", dir.path(longName), longName});
#endif

    std::filesystem::create_directory(dir.path("folder.ini"));
    dir.write("folder.ini/inside", "x");
    cases.push_back({"a folder in place of the file", dir.path("folder.ini"), ""});

    cases.push_back({"missing folder", dir.path("gone/a.ini"), ""});

#ifndef _WIN32
    if (geteuid() != 0) {  // root writes into protected files and folders anyway
        std::filesystem::create_directory(dir.path("locked"));
        dir.write("locked/a.ini", old);
        std::filesystem::permissions(dir.path("locked"), std::filesystem::perms::owner_read |
                                                             std::filesystem::perms::owner_exec);
        cases.push_back({"write-protected folder", dir.path("locked/a.ini"), "locked/a.ini"});
        dir.write("readonly.ini", old);
        std::filesystem::permissions(dir.path("readonly.ini"), std::filesystem::perms::owner_read);
        cases.push_back({"write-protected file", dir.path("readonly.ini"), "readonly.ini"});
    }
#endif

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SettingsSaveResult result = SaveSettingsFile(c.path, {Sample(), "neu"});
        EXPECT_FALSE(result.ok());
        EXPECT_EQ(result.error, "nach " + c.path + " kann nicht geschrieben werden");
        if (!c.oldBytesAt.empty()) {
            EXPECT_EQ(dir.read(c.oldBytesAt), old);
        }
    }
    EXPECT_EQ(dir.read("folder.ini/inside"), "x");
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        EXPECT_EQ(entry.path().filename().string().find(longName + "."), std::string::npos)
            << "temporary file left behind";
    }
}

TEST_F(SettingsFileTest, UnreadableOrMissingFilesLoadAsEmpty) {
    const SettingsLoadResult missing = LoadSettingsFile(dir.path("none.ini"));
    EXPECT_FALSE(missing.fileRead);
    EXPECT_EQ(missing.content.record, SettingsRecord());
    EXPECT_EQ(missing.content.legend, "");

    std::filesystem::create_directory(dir.path("folder.ini"));
    EXPECT_FALSE(LoadSettingsFile(dir.path("folder.ini")).fileRead);
}

// Whatever else a file holds, what was saved into it loads back. The first text is one the
// fuzz target found: a header without its ']' and with an extra CR, which the reader once
// took for the settings section while the writer added a second one behind it.
TEST_F(SettingsFileTest, WhatWasSavedLoadsBack) {
    const std::string texts[] = {
        "\xC3\xAF\xC2\xBB\xC2\xBF; kept as it is\r,[Othe\n]\r\nOutput=7\r\n\r\n"
        "[SETTINGS\r\r\n#[settings]}\r\nOn=5\r\n[alti\r\nx=y",
        "[settings\nOn=5\n",
        "[settings]\rOutput=3\r[other]\rOutput=4\r",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        dir.write("a.ini", text);
        ASSERT_TRUE(SaveSettingsFile(dir.path("a.ini"), {Sample(), "neu"}).ok());
        const SettingsFileContent loaded = LoadSettingsFile(dir.path("a.ini")).content;
        EXPECT_EQ(loaded.record, Sample());
        EXPECT_EQ(loaded.legend, "neu");
    }
}

TEST_F(SettingsFileTest, RandomBytesLoadAsZeros) {
    std::mt19937 random(1234);
    std::string bytes(5000, '\0');
    for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
    dir.write("random.ini", bytes);
    const SettingsLoadResult loaded = LoadSettingsFile(dir.path("random.ini"));
    EXPECT_TRUE(loaded.fileRead);
    EXPECT_EQ(loaded.content.record, SettingsRecord());
    EXPECT_EQ(loaded.content.legend, "");

    // Saving into it keeps the bytes and adds a readable section.
    ASSERT_TRUE(SaveSettingsFile(dir.path("random.ini"), {Sample(), "x"}).ok());
    EXPECT_EQ(LoadSettingsFile(dir.path("random.ini")).content.record, Sample());
}

}  // namespace
}  // namespace ombrel
