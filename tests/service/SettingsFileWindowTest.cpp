#include <gtest/gtest-spi.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <filesystem>
#include <random>
#include <string>

#include "app/widgets/RadioGroup.h"
#include "app/widgets/UpDown.h"
#include "service/EepromWindowFixture.h"
#include "settings/IniFile.h"
#include "support/TempDir.h"

namespace ombrel::testing {
namespace {

// Saving and loading settings files through the window's buttons, on the program as it
// runs (so that a load can be shown to leave the unit alone).
class SettingsFileWindowTest : public EepromWindowTest {
protected:
    TempDir dir;

    void save(const std::string& name) {
        platform.saveAnswers.push_back(dir.path(name));
        form->bbSave->click();
    }
    void load(const std::string& name) {
        platform.openAnswers.push_back(dir.path(name));
        form->bbLoad->click();
    }
    bool hasLine(const std::string& name, const std::string& line) {
        const std::string text = "\n" + dir.read(name);
        return text.find("\n" + line + "\n") != std::string::npos;
    }
};

TEST_F(SettingsFileWindowTest, OutputByteFromTheControls) {
    struct Case {
        bool dynamicEvaluation;
        int deltaDigits;
        const char* line;
    };
    const Case cases[] = {{false, 0, "Output=129"}, {true, 3, "Output=205"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        form->rgTaster->setItemIndex(1);   // Dynamisch
        form->rgAusgang->setItemIndex(1);  // NC (Öffner)
        form->cbDeltaTast->setChecked(c.dynamicEvaluation);
        form->udDeltaDigits->setPosition(c.deltaDigits);
        save("a.ini");
        EXPECT_TRUE(hasLine("a.ini", c.line)) << dir.read("a.ini");
        EXPECT_TRUE(hasLine("a.ini", "Version=532"));
    }
    ASSERT_EQ(platform.dialogs.size(), 2u);
    EXPECT_EQ(platform.dialogs[0].filter, "Einstellungen (*.ini)|*.ini");
    EXPECT_EQ(platform.dialogs[0].defaultExtension, "ini");
}

TEST_F(SettingsFileWindowTest, DynTimeIsOneNumberInTheFileAndTwoBytesInTheRecord) {
    form->udDynamisch->setPosition(15);
    form->edComment->setText(QStringLiteral("Öffner, 150 ms"));
    save("a.ini");
    EXPECT_TRUE(hasLine("a.ini", "DynTime=150"));
    // In the Windows code page, as the Windows installations read it.
    EXPECT_TRUE(hasLine("a.ini", "Legend=\xD6" "ffner, 150 ms"));

    form->udDynamisch->setPosition(40);
    form->edComment->clear();
    load("a.ini");
    ASSERT_EQ(platform.dialogs.size(), 2u);
    EXPECT_EQ(platform.dialogs[1].filter,
              "Einstellungen (*.ini)|*.ini|Einstellungen (*.ini)|*.ini");
    EXPECT_EQ(platform.dialogs[1].defaultExtension, "ini");
    EXPECT_EQ(form->state().record.bytes()[1], 0x00);
    EXPECT_EQ(form->state().record.bytes()[2], 0x96);
    EXPECT_EQ(form->udDynamisch->position(), 15);
    EXPECT_EQ(form->edComment->text(), QStringLiteral("Öffner, 150 ms"));
}

// How a value reads as a number is IniFile's table; here it reaches the controls.
TEST_F(SettingsFileWindowTest, ANumberInTheFileReachesTheControls) {
    form->rgTaster->setItemIndex(2);
    dir.write("n.ini", "[SETTINGS]\noutput=0x81\n");
    load("n.ini");
    EXPECT_EQ(form->state().record.Output(), 129);
    EXPECT_EQ(form->rgTaster->itemIndex(), 1);
    EXPECT_EQ(form->rgAusgang->itemIndex(), 1);
}

TEST_F(SettingsFileWindowTest, SaveKeepsWhatElseTheFileHolds) {
    dir.write("a.ini",
              "; Anlage 3\n"
              "[Kunde]\n"
              "Name=Muster\n"
              "[settings]\n"
              "Output=7\n"
              "Extra=1\n"
              "[Zubehör]\n"
              "Teil=4\n");
    form->rgTaster->setItemIndex(0);
    form->rgAusgang->setItemIndex(0);
    save("a.ini");
    const std::string text = dir.read("a.ini");
    for (const char* line :
         {"; Anlage 3", "[Kunde]", "Name=Muster", "Extra=1", "[Zubehör]", "Teil=4", "Output=0"})
        EXPECT_TRUE(hasLine("a.ini", line)) << line << "\n" << text;
    EXPECT_FALSE(hasLine("a.ini", "Output=7"));
    EXPECT_LT(text.find("Legend="), text.find("[Zubehör]"));  // in its own section
}

TEST_F(SettingsFileWindowTest, CancelledSaveStillTakesTheControlsIntoTheRecord) {
    form->udOff->setPosition(100);
    form->udOn->setPosition(90);
    platform.saveAnswers.push_back(std::nullopt);
    form->bbSave->click();
    EXPECT_EQ(form->state().record.On(), 90);
    EXPECT_EQ(form->state().record.Off(), 100);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    closeWindow();  // what the program stores at close
    EXPECT_EQ(preferences.values.value(QStringLiteral("6")).toInt(), 90);
}

TEST_F(SettingsFileWindowTest, LoadLeavesTheUnitTheInitialsAndTheVersionAlone) {
    form->edP1->setText(QStringLiteral("A"));
    form->edP2->setText(QStringLiteral("B"));
    form->edP3->setText(QStringLiteral("C"));
    form->ShowVersion(53, 5001, 53);
    const int opens = adapter->openCount();
    const auto unitBefore = unit().eeprom;
    dir.write("a.ini", "[settings]\nOutput=129\nOn=50\nOff=60\nLegend=Kunde X\n");
    load("a.ini");
    EXPECT_EQ(form->state().record.On(), 50);
    EXPECT_EQ(form->edComment->text(), QStringLiteral("Kunde X"));
    EXPECT_TRUE(adapter->transcript().empty());
    EXPECT_EQ(adapter->openCount(), opens);
    EXPECT_EQ(unit().eeprom, unitBefore);
    EXPECT_EQ(form->edP1->text() + form->edP2->text() + form->edP3->text(), QStringLiteral("ABC"));
    EXPECT_EQ(form->lblVersion->text(), QStringLiteral("V5.3"));
    EXPECT_EQ(form->lblWVer->text(), QStringLiteral("V5.3x"));
    EXPECT_EQ(form->lblID->text(), QStringLiteral("ID:5001"));
}

// A name the save dialog can return that still cannot be written: at the length limit it
// leaves no room for the temporary file beside it, which stops root as well as anyone. A
// folder or a missing folder never comes from the dialog (SettingsFileTest has them).
TEST_F(SettingsFileWindowTest, FailedSaveShowsTheErrorAndLeavesTheOldFile) {
    const std::string old = "[settings]\nOutput=7\n; alt\n";
    const std::string longName(255, 'x');
    dir.write(longName, old);
    platform.expectedErrorBoxes = 1;
    save(longName);
    EXPECT_EQ(platform.errors, std::vector<std::string>{"nach " + dir.path(longName) +
                                                        " kann nicht geschrieben werden"});
    EXPECT_EQ(dir.read(longName), old);
}

TEST_F(SettingsFileWindowTest, RandomBytesLoadAsZerosShownAsTheNearestValues) {
    std::mt19937 random(42);
    std::string bytes(3000, '\0');
    for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
    dir.write("random.ini", bytes);
    form->udOff->setPosition(100);
    form->udDynamisch->setPosition(40);
    form->edComment->setText(QStringLiteral("vorher"));
    load("random.ini");
    EXPECT_EQ(form->state().record, SettingsRecord());
    EXPECT_EQ(form->edComment->text(), QString());
    const std::pair<widgets::UpDown*, int> nearest[] = {{form->udOff, 2},
                                                        {form->udOn, 0},
                                                        {form->udDynamisch, 1},
                                                        {form->udBlink, 1},
                                                        {form->udDeltaDigits, 0}};
    for (const auto& [upDown, position] : nearest)
        EXPECT_EQ(upDown->position(), position) << upDown->objectName().toStdString();
    EXPECT_EQ(form->rgTaster->itemIndex(), 0);
    EXPECT_TRUE(platform.errors.empty());
}

// A file the open dialog can return that is still no settings file to read: far too large.
TEST_F(SettingsFileWindowTest, AFileThatCannotBeReadChangesNothing) {
    dir.write("huge.ini", std::string(IniFile::kMaxFileBytes + 1, 'x'));
    form->udOff->setPosition(100);
    form->set_var();
    const SettingsRecord before = form->state().record;
    platform.expectedErrorBoxes = 1;
    load("huge.ini");
    EXPECT_EQ(platform.errors, std::vector<std::string>{"aus " + dir.path("huge.ini") +
                                                        " kann nicht gelesen werden"});
    EXPECT_EQ(form->state().record, before);
    EXPECT_EQ(form->udOff->position(), 100);
}

// The test desktop's dialogs refuse what the real ones refuse, so no window test can
// script a path a user could never choose.
TEST_F(SettingsFileWindowTest, TheDialogsOfferOnlyWhatAUserCanChoose) {
    std::filesystem::create_directory(dir.path("folder.ini"));
    form->set_var();  // as every save does first
    const SettingsRecord before = form->state().record;
    EXPECT_NONFATAL_FAILURE(load("folder.ini"), "never returns a folder");
    EXPECT_NONFATAL_FAILURE(load("none.ini"), "never returns a missing file");
    EXPECT_NONFATAL_FAILURE(save("folder.ini"), "never returns a folder");
    EXPECT_NONFATAL_FAILURE(save("gone/a.ini"), "never returns a name in a missing folder");
    EXPECT_EQ(form->state().record, before);
    EXPECT_TRUE(platform.errors.empty());
    EXPECT_FALSE(std::filesystem::exists(dir.path("gone")));
}

TEST_F(SettingsFileWindowTest, DescriptionFromAnOlderWindowsFile) {
    dir.write("a.ini",
              "[settings]\nLegend=K\xFC"
              "che\n");  // Latin-1
    load("a.ini");
    EXPECT_EQ(form->edComment->text(), QStringLiteral("Küche"));
}

}  // namespace
}  // namespace ombrel::testing
