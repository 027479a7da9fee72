
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QToolButton>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/WindowFixture.h"
#include "app/widgets/ProgressBar.h"
#include "sim/SimBootloader.h"
#include "support/HexRecords.h"
#include "support/TempDir.h"

namespace ombrel::testing {
namespace {

const char* const kSevenCommands[] = {"bbRead",    "bbSend",        "bbKal", "bbTest",
                                      "sbAbfrage", "bbReadVersion", "bInfo"};
const QString kSwitching = QStringLiteral("-> schalte Gerät in den Updatemodus !");
const QString kInUpdateMode = QStringLiteral("Gerät ist im Updatemodus!");
const QString kCancelled = QStringLiteral("ABBRUCH des Updatevorganges!");
const QString kStillInUpdateMode =
    QStringLiteral("Gerät ist noch im Updatemodus! Verlassen durch Ausschalten!");

std::string HexLine(std::uint8_t type, std::uint16_t offset,
                    const std::vector<std::uint8_t>& data) {
    return HexRecord(type, offset, data) + "\r\n";
}

// A firmware file as a compiler writes it: 16 data bytes a record over the program region
// and the bootloader's region above it, then the end record.
struct FirmwareFile {
    std::vector<std::uint8_t> program = std::vector<std::uint8_t>(0x3A00, 0xFF);
    std::string text;

    FirmwareFile(std::uint32_t from, std::uint32_t to) {
        std::uint32_t seed = 12345;
        for (std::uint32_t a = from; a < to; a += 16) {
            std::vector<std::uint8_t> data(16);
            for (std::uint8_t& b : data) {
                seed = seed * 1103515245u + 12345u;
                b = static_cast<std::uint8_t>(seed >> 16);
            }
            if (a < program.size()) std::copy(data.begin(), data.end(), program.begin() + a);
            text += HexLine(0x00, static_cast<std::uint16_t>(a), data);
        }
        text += ":00000001FF\r\n";
    }
};

class UpdateTest : public WindowTest {
protected:
    TempDir dir;
    sim::SimAdapter* adapter = nullptr;
    sim::SimUnit* unit = nullptr;

    void SetUp() override {
        sim::SimAdapterConfig config;
        config.initialCbusLevels = 0x0C;  // powered, in communication mode
        adapter = &lib.addAdapter(config);
        unit = adapter->unit();
        showWindow();
        // As after a connect: the command buttons are usable.
        for (const char* name : kSevenCommands) control(name)->setEnabled(true);
        form->ClearLog();
        adapter->clearTranscript();
    }

    std::string write(const std::string& name, const std::string& text) {
        dir.write(name, text);
        return dir.path(name);
    }
    std::vector<std::uint8_t> hostBytes() const {
        return adapter->bytesFrom(sim::WireByte::From::Host);
    }
    bool setUpByteSent() const {
        const std::vector<std::uint8_t> b = hostBytes();
        return std::find(b.begin(), b.end(), 0xB3) != b.end();
    }
    QColor logBackground() {
        return control<QPlainTextEdit>("Memo1")->palette().color(QPalette::Base);
    }
    QColor normalLogBackground() {
        return QApplication::palette(control<QPlainTextEdit>("Memo1")).color(QPalette::Base);
    }
    // The window after an update, whatever its outcome: unlocked, the warning gone, the
    // update button back, the command buttons left for the next connect.
    void expectUnlocked() {
        EXPECT_TRUE(form->isEnabled());
        EXPECT_FALSE(visible("lblUpdate"));
        EXPECT_TRUE(visible("bbUpdate"));
        EXPECT_EQ(logBackground(), normalLogBackground());
        for (const char* name : kSevenCommands) EXPECT_FALSE(enabled(name)) << name;
    }
};

TEST_F(UpdateTest, FlashesARealSizedFileIntoTheUnit) {
    // The program region in full, a record straddling its end (dropped) and the upper region.
    const FirmwareFile file(0x0000, 0x4000);
    const std::string straddling = HexLine(0x00, 0x39F8, std::vector<std::uint8_t>(16, 0x00));
    std::string text = file.text;
    text.insert(text.find(":00000001FF"), straddling);
    const std::string path = write("firmware.hex", text);
    platform.yesNoAnswers = {true};
    platform.openAnswers = {path};

    form->bbUpdateClick();

    ASSERT_EQ(platform.questions.size(), 1u);
    EXPECT_EQ(platform.questions[0].rfind("ACHTUNG:\nDas Update wird auf eigene Gefahr", 0), 0u);
    ASSERT_EQ(platform.dialogs.size(), 1u);
    EXPECT_EQ(platform.dialogs[0].filter, "code (*.hex)|*.hex");
    EXPECT_EQ(platform.dialogs[0].defaultExtension, "");
    EXPECT_EQ(unit->bootloader->flash(), file.program);
    EXPECT_EQ(unit->bootloader->blocksWritten(), 232);
    EXPECT_EQ(unit->mode(), sim::SimUnit::Mode::Operating);
    EXPECT_EQ(unit->eeprom[0xFF], 1);
    const std::vector<std::uint8_t> wire = hostBytes();
    ASSERT_GE(wire.size(), 4u);
    EXPECT_EQ(std::vector<std::uint8_t>(wire.begin(), wire.begin() + 4),
              (std::vector<std::uint8_t>{0xFA, 0xFF, 0xF9, 0xB3}));

    EXPECT_EQ(log(), (QStringList{QStringLiteral("Programmierung erfolgreich!"),
                                  QStringLiteral("Bitte neu verbinden!")}));
    EXPECT_EQ(platform.beeps, std::vector<Beep>{Beep::Exclamation});
    expectUnlocked();
    auto* bar = control<widgets::ProgressBar>("pbAktiv");
    EXPECT_TRUE(bar->isHidden());
    EXPECT_EQ(bar->barColor(), QColor(0x00, 0x00, 0xFF));
    EXPECT_EQ(form->selectorColour(), SelectorColour::Normal);
    // The run's own handle is closed; the window's is open again for the next connect.
    EXPECT_NE(form->state().adapter, 0u);
    EXPECT_EQ(lib.openHandles(), 1u);
}

TEST_F(UpdateTest, CancelledFileChoiceLeavesTheUnitInUpdateModeAndTheAdapterClosed) {
    form->state().confirm = false;  // no box: the fake fails the test on one
    platform.openAnswers = {std::nullopt, std::nullopt};
    form->bbUpdateClick();
    const QStringList once{kSwitching, QString(), kInUpdateMode, kCancelled, kStillInUpdateMode};
    EXPECT_EQ(log(), once);
    EXPECT_EQ(unit->mode(), sim::SimUnit::Mode::Update);
    EXPECT_EQ(form->state().adapter, 0u);
    EXPECT_EQ(lib.openHandles(), 0u);
    EXPECT_FALSE(setUpByteSent());
    expectUnlocked();

    // Again, now that the unit's bootloader no longer answers the command: after the read
    // time-out it still counts as switched.
    const Clock::Duration before = clock.now();
    form->bbUpdateClick();
    EXPECT_GE(clock.now() - before, std::chrono::milliseconds(1500));
    EXPECT_EQ(log(), once + once);
    EXPECT_EQ(platform.dialogs.size(), 2u);
    expectUnlocked();
}

TEST_F(UpdateTest, WithoutAnAdapterOnlyTheFirstLineAndARedSelector) {
    adapter->unplug();
    form->state().confirm = false;
    form->bbUpdateClick();
    EXPECT_EQ(log(), QStringList{kSwitching});
    EXPECT_EQ(form->selectorColour(), SelectorColour::Red);
    EXPECT_TRUE(platform.dialogs.empty());
    expectUnlocked();
}

TEST_F(UpdateTest, FailedReadOfTheSwitchAnswerKeepsTheAdapterOpen) {
    ASSERT_TRUE(form->OpenOnDemand());
    adapter->failLibraryCalls(true);
    form->state().confirm = false;
    form->bbUpdateClick();
    EXPECT_EQ(log(),
              (QStringList{kSwitching, QStringLiteral("-> AUFRUF Updatemodus FEHLGESCHLAGEN!")}));
    EXPECT_EQ(platform.beeps, std::vector<Beep>{Beep::Exclamation});
    EXPECT_NE(form->state().adapter, 0u);
    EXPECT_TRUE(platform.dialogs.empty());
    expectUnlocked();
}

TEST_F(UpdateTest, ConfirmationAnsweredNoChangesNothing) {
    platform.yesNoAnswers = {false};
    form->bbUpdateClick();
    EXPECT_TRUE(log().isEmpty());
    EXPECT_TRUE(adapter->transcript().empty());
    EXPECT_TRUE(enabled("bbRead"));
    EXPECT_TRUE(visible("bbUpdate"));
}

// Without an image to send there is no programming run; the unit waits in update mode as
// after a cancelled choice, and the window's adapter is opened again.
TEST_F(UpdateTest, FileWithoutAProgramIsNotSent) {
    // A file that cannot be opened at all is not among them: the file dialog returns
    // existing files only (BootloaderTest covers it below the dialog).
    struct Case {
        std::string name;
        std::string text;
        QStringList expected;
    };
    const std::string upperOnly = FirmwareFile(0x3A00, 0x4000).text;
    const std::vector<Case> cases = {
        {"notes.hex",
         "firmware 5.3\n",
         {QStringLiteral("Fehler: Datei %1 ist kein gueltges Hex-File"), QString()}},
        {"bad-sum.hex",
         ":0300300002337A1F\n:00000001FF\n",
         {QStringLiteral("Fehler: Datei %1 ist kein gueltges Hex-File"), QString()}},
        {"upper-only.hex",
         upperOnly,
         {QStringLiteral("Fehler: Datei %1 enthält keine Daten für den Programmbereich")}},
    };
    form->state().confirm = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        unit->setMode(sim::SimUnit::Mode::Communication);
        form->ClearLog();
        adapter->clearTranscript();
        const std::string path = write(c.name, c.text);
        platform.openAnswers = {path};
        form->bbUpdateClick();

        const QString file = QString::fromStdString(path);
        QStringList expected{kSwitching, QString(), kInUpdateMode, QString(), file, QString()};
        for (const QString& line : c.expected)
            expected << (line.contains(QStringLiteral("%1")) ? line.arg(file) : line);
        expected << kCancelled << kStillInUpdateMode;
        EXPECT_EQ(log(), expected);
        EXPECT_FALSE(setUpByteSent());
        EXPECT_EQ(unit->mode(), sim::SimUnit::Mode::Update);
        EXPECT_NE(form->state().adapter, 0u);
        expectUnlocked();
    }
}

TEST_F(UpdateTest, AbortedRunKeepsItsLinesAndTheRedBar) {
    unit->bootloader->scriptBlockAnswer(3, 0x55);
    const std::string path = write("firmware.hex", FirmwareFile(0x0000, 0x3A00).text);
    form->state().confirm = false;
    platform.openAnswers = {path};
    form->bbUpdateClick();
    const QStringList lines = log();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.back(), QStringLiteral("Fehler: Unbekannte Blockantwort"));
    EXPECT_EQ(lines.first(), kSwitching);
    auto* bar = control<widgets::ProgressBar>("pbAktiv");
    EXPECT_FALSE(bar->isHidden());
    EXPECT_EQ(bar->barColor(), QColor(0xFF, 0x00, 0x00));
    EXPECT_EQ(bar->value(), 3);
    EXPECT_TRUE(platform.beeps.empty());
    EXPECT_EQ(unit->mode(), sim::SimUnit::Mode::Update);
    EXPECT_NE(form->state().adapter, 0u);
    EXPECT_EQ(lib.openHandles(), 1u);
    expectUnlocked();
}

}  // namespace
}  // namespace ombrel::testing
