#include <QLineEdit>
#include <QPushButton>

#include "LiveCheckFixture.h"
#include "app/widgets/RadioGroup.h"

namespace ombrel::testing {
namespace {

using namespace std::chrono_literals;
using sim::AnswerFault;

constexpr Frame kReadOut{0xFE, 0xFF, 0xFD};
constexpr Frame kCalibrate{0xFC, 0xFF, 0xFB};
constexpr Frame kReadDay{0xF0, 0xFE, 0xEE};

// Everything a full run sends up to and including the date check, with the unit's own
// reaction speed 1.
const std::vector<Frame> kUpToDateCheck = {
    kReadOut,           {0x02, 0x0F, 0x11}, kCalibrate,         {0x01, 0x0F, 0x10}, kCalibrate,
    {0x00, 0x0F, 0x0F}, kCalibrate,         {0x01, 0x0F, 0x10}, kReadOut,           kReadDay};

class CalibrationTest : public LiveCheckTest {
protected:
    void SetUp() override {
        LiveCheckTest::SetUp();
        unit().eeprom[15] = 1;
        unit().sensor.restingLevel = 0x3E12;  // answers 3E 12 50 at every speed
        form->state().confirm = false;
        setInitials("A", "B", "C");
    }
    void setInitials(const QString& a, const QString& b, const QString& c) {
        control<QLineEdit>("edP1")->setText(a);
        control<QLineEdit>("edP2")->setText(b);
        control<QLineEdit>("edP3")->setText(c);
    }
    std::vector<Frame> framesAfter(std::size_t n) {
        const auto all = hostFrames();
        return {all.begin() + static_cast<std::ptrdiff_t>(std::min(n, all.size())), all.end()};
    }
};

TEST_F(CalibrationTest, FirstCalibrationWritesReferencesDateAndInitials) {
    platform.date = {2026, 3, 7};
    connectUnit();
    form->AppendLog("earlier line");  // the run starts on an empty log
    form->bbKalClick();
    EXPECT_EQ(
        log(),
        lines({"Referenz für Reaktion [langsam]...", "Abgleich Reaktion [langsam] OK: [ 15890 ]",
               "Referenz für Reaktion [normal]...", "Abgleich Reaktion [normal] OK: [ 15890 ]",
               "Referenz für Reaktion [schnell]...", "Abgleich Reaktion [schnell] OK: [ 15890 ]",
               "bisherige Reaktion wieder herstellen...", "OK", "Datum geschrieben...",
               "Prüferkennung geschrieben..."}));

    std::vector<Frame> expected = kUpToDateCheck;
    for (const Frame& f : std::vector<Frame>{{0x07, 0xF0, 0xF7},
                                             {0x03, 0xF1, 0xF4},
                                             {0x1A, 0xF2, 0x0C},
                                             {0x41, 0xE6, 0x27},
                                             {0x42, 0xE7, 0x29},
                                             {0x43, 0xE8, 0x2B}})
        expected.push_back(f);
    EXPECT_EQ(hostFrames(), expected);

    // The waits, as idle time on the line before each frame. The date follows the EEPROM
    // answer, which came in right after its echo, while the program waited for it.
    const std::vector<std::chrono::nanoseconds> idle = {
        300ms, 350ms, 250ms, 250ms, 250ms, 250ms, 250ms, 250ms, 250ms, 250ms - 2 * kByteTime,
        250ms, 250ms, 250ms, 250ms, 250ms};
    EXPECT_EQ(idleBeforeFrames(), idle);
    EXPECT_EQ(clock.now() - adapter().transcript().back().time, 250ms) << "the closing wait";

    const auto& eeprom = unit().eeprom;
    EXPECT_EQ(Bytes(eeprom.begin() + 0xF0, eeprom.begin() + 0xF3), (Bytes{7, 3, 0x1A}));
    EXPECT_EQ(Bytes(eeprom.begin() + 0xE6, eeprom.begin() + 0xE9), (Bytes{'A', 'B', 'C'}));
    EXPECT_EQ(eeprom[15], 1);
    EXPECT_EQ(eeprom[0xFE], 1) << "the unit counted the calibration";
    EXPECT_EQ(unit().sensor.references, (std::array<std::uint16_t, 3>{15890, 15890, 15890}));
    EXPECT_TRUE(enabled("bbKal"));
    EXPECT_TRUE(platform.questions.empty());
}

TEST_F(CalibrationTest, AUnitWithADateKeepsItAndItsInitials) {
    unit().eeprom[0xF0] = 0x1F;
    unit().eeprom[0xE6] = 'X';
    connectUnit();
    form->bbKalClick();
    EXPECT_EQ(log().last(), QStringLiteral("OK"));
    EXPECT_EQ(hostFrames(), kUpToDateCheck) << "nothing written after the date check";
    EXPECT_EQ(unit().eeprom[0xE6], 'X');
    EXPECT_EQ(unit().eeprom[0xF1], 0xFF);
    EXPECT_TRUE(enabled("bbKal"));
}

TEST_F(CalibrationTest, InitialsAreSentAsOneLatin1ByteEach) {
    struct Case {
        QString a, b, c;
        std::vector<Frame> frames;
    };
    const Case cases[] = {
        {{}, {}, {}, {{0x00, 0xE6, 0xE6}, {0x00, 0xE7, 0xE7}, {0x00, 0xE8, 0xE8}}},
        {QStringLiteral("Ä"),
         QStringLiteral("€"),
         QStringLiteral("0"),
         {{0xC4, 0xE6, 0xAA}, {0x3F, 0xE7, 0x26}, {0x30, 0xE8, 0x18}}},
        // A character beyond the 16-bit plane is one character too.
        {QString::fromUcs4(U"\U0001F600"),
         QStringLiteral("zz"),
         QStringLiteral("b"),
         {{0x3F, 0xE6, 0x25}, {0x7A, 0xE7, 0x61}, {0x62, 0xE8, 0x4A}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a.toStdString() + "|" + c.b.toStdString() + "|" + c.c.toStdString());
        unit().eeprom[0xF0] = 0xFF;
        connectUnit();
        setInitials(c.a, c.b, c.c);
        form->bbKalClick();
        const auto frames = hostFrames();
        ASSERT_GE(frames.size(), 3u);
        EXPECT_EQ(std::vector<Frame>(frames.end() - 3, frames.end()), c.frames);
    }
}

TEST_F(CalibrationTest, BadReferenceAnswers) {
    struct Case {
        const char* name;
        int badAnswer;  // 1 slow, 2 medium, 3 fast (answer 0 is the first read-out)
        AnswerFault fault;
        QStringList log;
        int reactionAfter;  // of the unit, and as the window shows it
    };
    const QStringList stoppedAtFast =
        lines({"Referenz für Reaktion [langsam]...", "Abgleich Reaktion [langsam] OK: [ 15890 ]",
               "Referenz für Reaktion [normal]...", "Abgleich Reaktion [normal] OK: [ 15890 ]",
               "Referenz für Reaktion [schnell]...",
               "Kalibrierung abgebrochen, keine oder falsche Antwort! Der Taster läuft jetzt mit "
               "Reaktion [schnell]."});
    const Case cases[] = {
        {"slow passed over",
         1,
         {AnswerFault::Kind::WrongChecksum},
         lines({"Referenz für Reaktion [langsam]...", "Referenz für Reaktion [normal]...",
                "Abgleich Reaktion [normal] OK: [ 15890 ]", "Referenz für Reaktion [schnell]...",
                "Abgleich Reaktion [schnell] OK: [ 15890 ]",
                "bisherige Reaktion wieder herstellen...", "OK"}),
         1},
        {"medium passed over",
         2,
         {AnswerFault::Kind::Short, 2},
         lines({"Referenz für Reaktion [langsam]...", "Abgleich Reaktion [langsam] OK: [ 15890 ]",
                "Referenz für Reaktion [normal]...", "Referenz für Reaktion [schnell]...",
                "Abgleich Reaktion [schnell] OK: [ 15890 ]",
                "bisherige Reaktion wieder herstellen...", "OK"}),
         1},
        // The unit is left at the fast speed: the log and the window say so.
        {"wrong fast answer stops the run",
         3,
         {AnswerFault::Kind::WrongChecksum},
         stoppedAtFast,
         0},
        {"late fast answer stops the run", 3, {AnswerFault::Kind::Delay, 1600}, stoppedAtFast, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        unit().eeprom[15] = 1;
        unit().eeprom[0xF0] = 0x1F;
        connectUnit();
        adapter().queueAnswerFaults({AnswerFault::Kind::None}, c.badAnswer);
        adapter().queueAnswerFaults(c.fault);
        form->bbKalClick();
        EXPECT_EQ(log(), c.log);
        EXPECT_TRUE(enabled("bbKal"));
        EXPECT_EQ(unit().eeprom[15], c.reactionAfter);
        EXPECT_EQ(control<widgets::RadioGroup>("rgReaction")->itemIndex(), c.reactionAfter);
        EXPECT_EQ(form->state().record.Reaction(), c.reactionAfter);
    }
    EXPECT_EQ(hostFrames().back(), kCalibrate) << "nothing followed the third reference";
}

TEST_F(CalibrationTest, AStopAfterAFastSpeedFrameCutShortLeavesTheSpeedBefore) {
    unit().eeprom[15] = 2;
    unit().eeprom[0xF0] = 0x1F;
    connectUnit();
    // The read-out, then slow, calibrate, medium, calibrate go out whole; of the fast
    // frame only one byte does, and the fast reference does not come.
    adapter().limitWrites(
        {std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 1u});
    adapter().queueAnswerFaults({AnswerFault::Kind::None}, 3);
    adapter().queueAnswerFaults({AnswerFault::Kind::NoAnswer});
    form->bbKalClick();
    EXPECT_EQ(log().last(),
              QStringLiteral("Kalibrierung abgebrochen, Senden an den Taster fehlgeschlagen!"));
    EXPECT_EQ(unit().eeprom[15], 1);
    EXPECT_EQ(control<widgets::RadioGroup>("rgReaction")->itemIndex(), 1)
        << "the speed the unit now has";
    EXPECT_EQ(form->state().record.Reaction(), 1);
    EXPECT_TRUE(enabled("bbKal"));
}

TEST_F(CalibrationTest, ARestoreTheUnitDidNotKeepIsReported) {
    connectUnit();
    int reactionWrites = 0;
    unit().afterFrame = [&](std::uint8_t, std::uint8_t address) {
        if (address == 0x0F && ++reactionWrites == 4) unit().eeprom[15] = 0;  // lost
    };
    form->bbKalClick();
    EXPECT_EQ(log().last(),
              QStringLiteral("Fehler beim Wiederherstellen der Reaktionsgeschwindigkeit!"));
    EXPECT_EQ(hostFrames().back(), kReadOut) << "no date check";
    EXPECT_TRUE(enabled("bbKal"));
}

TEST_F(CalibrationTest, FailedFirstReadOutEndsTheRunWithItsOwnReport) {
    connectUnit();
    form->AppendLog("earlier line");
    adapter().queueAnswerFaults({AnswerFault::Kind::NoAnswer}, 3);
    form->bbKalClick();
    EXPECT_EQ(log(), (QStringList{QStringLiteral("earlier line"), QString(71, QLatin1Char('-')),
                                  QStringLiteral("Keine oder falsche Antwort vom Gerät !!!")}));
    EXPECT_EQ(hostFrames(), (std::vector<Frame>(3, kReadOut)));
    EXPECT_TRUE(enabled("bbKal"));
}

TEST_F(CalibrationTest, AsksFirstWhileTheConfirmationSwitchIsOn) {
    connectUnit();
    form->state().confirm = true;
    control("bbKal")->setEnabled(false);
    platform.yesNoAnswers = {false};
    form->bbKalClick();
    ASSERT_EQ(platform.questions.size(), 1u);
    EXPECT_EQ(platform.questions[0],
              "ACHTUNG:\nSoll der Abgleich der Referenzwerte durchgeführt werden?\n");
    EXPECT_TRUE(hostFrames().empty());
    EXPECT_FALSE(enabled("bbKal")) << "untouched";

    platform.yesNoAnswers = {true};
    form->bbKalClick();
    EXPECT_EQ(log().last(), QStringLiteral("Prüferkennung geschrieben..."));
    EXPECT_TRUE(enabled("bbKal"));
}

}  // namespace
}  // namespace ombrel::testing
