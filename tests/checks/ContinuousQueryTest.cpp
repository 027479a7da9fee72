#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <utility>

#include "LiveCheckFixture.h"
#include "app/widgets/SpeedButton.h"

namespace ombrel::testing {
namespace {

using sim::AnswerFault;

// What the query locks, in the order it locks them.
const char* const kLocked[] = {"bbRead",    "bbSend",       "bbLoad",      "bbSave",     "bbUpdate",
                               "bbConnect", "bbDisconnect", "bInfo",       "gbVersion",  "gbOff",
                               "gbOn",      "rgTaster",     "rgAusgang",   "gbLED",      "gbDongle",
                               "bbKal",     "udDynamisch",  "rgVibration", "rgReaction", "Memo1"};
// What stays usable while it runs.
const char* const kUsable[] = {"sbAbfrage", "edComment",   "edP1",          "edP2",
                               "edP3",      "cbDeltaTast", "udDeltaDigits", "edDynamisch"};

// Records the order in which watched controls are disabled.
class DisableRecorder : public QObject {
public:
    QStringList disabled;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::EnabledChange && !static_cast<QWidget*>(watched)->isEnabled())
            disabled << watched->objectName();
        return false;
    }
};

class ContinuousQueryTest : public LiveCheckTest {
protected:
    widgets::SpeedButton* query() { return control<widgets::SpeedButton>("sbAbfrage"); }
    void expectLocked(bool locked) {
        for (const char* name : kLocked) EXPECT_EQ(enabled(name), !locked) << name;
    }
    std::int32_t testState() { return form->state().liveChecks.outputTest.state; }
};

TEST_F(ContinuousQueryTest, QueryLocksInOrderReadsQuietlyAndUnlocksAfterwards) {
    connectUnit();
    DisableRecorder recorder;
    for (const char* name : kLocked) control(name)->installEventFilter(&recorder);
    const QString comment = control<QLineEdit>("edComment")->text();

    query()->click();  // the user presses it
    EXPECT_TRUE(queryRunning());
    EXPECT_EQ(form->Timer1->interval(), 400);
    ASSERT_GE(recorder.disabled.size(), 20);
    QStringList order;
    for (const char* name : kLocked) order << QString::fromLatin1(name);
    EXPECT_EQ(recorder.disabled.mid(recorder.disabled.size() - 20), order);
    expectLocked(true);
    for (const char* name : kUsable) EXPECT_TRUE(enabled(name)) << name;
    EXPECT_FALSE(enabled("bbTest")) << "no test runs";
    EXPECT_TRUE(log().isEmpty()) << "the first read-out is quiet";
    EXPECT_EQ(control<QLineEdit>("edComment")->text(), comment);
    EXPECT_EQ(hostFrames(), (std::vector<Frame>{{0xFE, 0xFF, 0xFD}}));

    tick();
    tick();
    EXPECT_EQ(hostFrames().size(), 3u);
    EXPECT_TRUE(log().isEmpty()) << "ticks add no read-out lines";
    EXPECT_FALSE(enabled("bbRead")) << "a tick's read-out leaves it locked";
    EXPECT_FALSE(enabled("bbSend"));

    query()->click();  // released
    EXPECT_FALSE(queryRunning());
    expectLocked(false);
    EXPECT_TRUE(enabled("bbTest"));
    EXPECT_TRUE(log().isEmpty());
}

TEST_F(ContinuousQueryTest, TestButtonIsLockedInAPlainQueryButNotInATest) {
    connectUnit();
    query()->click();
    EXPECT_FALSE(enabled("bbTest"));
    query()->click();
    EXPECT_TRUE(enabled("bbTest"));

    form->bbTestClick();
    EXPECT_TRUE(query()->down());
    EXPECT_TRUE(queryRunning());
    EXPECT_TRUE(enabled("bbTest")) << "a click on it ends the test";
    tick();
    EXPECT_TRUE(enabled("bbTest"));
}

struct FirstTickCase {
    const char* name;
    std::uint8_t output;  // settings byte 0
    const char* noted;
};

class OutputTestFirstTick : public ContinuousQueryTest,
                            public ::testing::WithParamInterface<FirstTickCase> {};

TEST_P(OutputTestFirstTick, NotesTheLevelAndReportsTheSwitch) {
    unit().eeprom[0] = GetParam().output;
    connectUnit();
    form->bbTestClick();
    EXPECT_EQ(log(), lines({"Ausgangstest ist gestartet"}));
    tick();
    tick();
    EXPECT_EQ(log(), lines({"Ausgangstest ist gestartet", GetParam().noted}));

    unit().press();
    tick();
    EXPECT_EQ(log(),
              lines({"Ausgangstest ist gestartet", GetParam().noted, "Ausgang hat umgeschaltet !",
                     "---------OK---------", "Ausgangstest ist beendet"}));
    EXPECT_EQ(testState(), 0);
    EXPECT_FALSE(queryRunning());
    EXPECT_FALSE(query()->down());
    expectLocked(false);
    EXPECT_TRUE(enabled("bbTest"));
}

INSTANTIATE_TEST_SUITE_P(Outputs, OutputTestFirstTick,
                         ::testing::Values(FirstTickCase{"StaticNormallyOpen", 0x00,
                                                         "Ausgang ist AUS, warte auf EIN..."},
                                           FirstTickCase{"StaticNormallyClosed", 0x80,
                                                         "Ausgang ist EIN, warte auf AUS..."}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContinuousQueryTest, OutputTestTimesOutOnThe39thTickEvenWhenThatTickSeesTheChange) {
    for (const bool changeOnLastTick : {false, true}) {
        SCOPED_TRACE(changeOnLastTick ? "change on the 39th tick" : "no change");
        unit().release();
        connectUnit();
        form->bbTestClick();
        for (int i = 1; i <= 38; ++i) tick();
        EXPECT_TRUE(queryRunning());
        EXPECT_EQ(log(),
                  lines({"Ausgangstest ist gestartet", "Ausgang ist AUS, warte auf EIN..."}));
        if (changeOnLastTick) unit().press();
        tick();
        EXPECT_EQ(log(), lines({"Ausgangstest ist gestartet", "Ausgang ist AUS, warte auf EIN...",
                                "Timeout...", "Ausgangstest ist beendet"}));
        EXPECT_FALSE(queryRunning());
        EXPECT_EQ(testState(), 0);
        EXPECT_EQ(form->state().liveChecks.outputTest.ticks, 39);
    }
}

TEST_F(ContinuousQueryTest, ReleasingTheQueryEndsATestWithoutALine) {
    connectUnit();
    form->bbTestClick();
    tick();
    const QStringList before = log();
    query()->click();  // released by the user
    EXPECT_EQ(log(), before);
    EXPECT_EQ(testState(), 0);
    EXPECT_FALSE(queryRunning());
    expectLocked(false);

    form->bbTestClick();
    EXPECT_EQ(log(), lines({"Ausgangstest ist gestartet"})) << "a new test starts";
    EXPECT_EQ(testState(), 1);
}

TEST_F(ContinuousQueryTest, FailedReadOutInATickStopsTheQueryAndKeepsTheLocks) {
    connectUnit();
    query()->click();
    adapter().queueAnswerFaults({AnswerFault::Kind::NoAnswer}, 3);
    tick();
    EXPECT_FALSE(queryRunning());
    EXPECT_FALSE(query()->down());
    EXPECT_EQ(log(), (QStringList{QString(71, QLatin1Char('-')),
                                  QStringLiteral("Keine oder falsche Antwort vom Gerät !!!")}));
    expectLocked(true);

    // Pressing the button again starts the query again.
    query()->click();
    EXPECT_TRUE(queryRunning());
    query()->click();
    expectLocked(false);
}

TEST_F(ContinuousQueryTest, TestEndedAfterAFailedReadOutLeavesTheTransferLocked) {
    connectUnit();
    form->bbTestClick();
    tick();
    ASSERT_EQ(testState(), 2);
    adapter().queueAnswerFaults({AnswerFault::Kind::NoAnswer}, 3);
    tick();
    EXPECT_FALSE(queryRunning());
    EXPECT_EQ(testState(), 2) << "the test waits for the user";
    EXPECT_EQ(form->state().liveChecks.outputTest.ticks, 2);
    form->ClearLog();

    form->bbTestClick();  // the user ends it
    EXPECT_EQ(log(), lines({"Ausgangstest ist beendet"}));
    EXPECT_FALSE(enabled("bbSend")) << "the last read-out failed";
    EXPECT_TRUE(enabled("bbRead"));
    EXPECT_TRUE(enabled("Memo1"));
}

// The virtual desktop delivers the timer as the real one does: at the first repaint after
// its time has come.
TEST_F(ContinuousQueryTest, ARepaintDeliversATickOnceItIsDue) {
    connectUnit();
    query()->click();
    adapter().clearTranscript();
    platform.sleepMs(399);
    platform.processEvents();
    EXPECT_TRUE(hostFrames().empty());
    clock.sleepMs(1);
    platform.processEvents();
    EXPECT_EQ(hostFrames(), std::vector<Frame>{(Frame{0xFE, 0xFF, 0xFD})});
    platform.processEvents();
    EXPECT_EQ(hostFrames().size(), 1u) << "the next one is 400 ms away";
}

TEST_F(ContinuousQueryTest, ATickDueInsideAnotherDeviceOperationIsDropped) {
    connectUnit();
    form->bbTestClick();
    // The timer comes due once while the operation lets the window process its events.
    bool due = false;
    hooks.onProcessEvents = [&] {
        if (!std::exchange(due, false)) return;
        form->Timer1Timer();
    };
    due = true;
    tick();
    EXPECT_FALSE(due) << "the hook ran";
    EXPECT_EQ(hostFrames().size(), 2u) << "the start's read-out and one tick's";
    EXPECT_EQ(form->state().liveChecks.outputTest.ticks, 1);
    EXPECT_EQ(log(), lines({"Ausgangstest ist gestartet", "Ausgang ist AUS, warte auf EIN..."}));

    // Nor inside a calibration; afterwards ticks run again.
    query()->click();
    form->state().confirm = false;
    adapter().clearTranscript();
    due = true;
    form->bbKalClick();
    EXPECT_FALSE(due);
    const auto frames = hostFrames();
    EXPECT_EQ(std::count(frames.begin(), frames.end(), Frame{0xFE, 0xFF, 0xFD}), 2)
        << "only the calibration's own two read-outs";
    EXPECT_EQ(log().last(), QStringLiteral("Prüferkennung geschrieben..."));

    query()->click();  // the query again, with its own read-out
    adapter().clearTranscript();
    tick();
    EXPECT_EQ(hostFrames().size(), 1u) << "a tick runs again";
}

}  // namespace
}  // namespace ombrel::testing
