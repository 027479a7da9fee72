// The adapter pulled out in the middle of the two long device operations, the continuous
// query and a firmware flash, then plugged back in: a search and a connect bring the
// program back to work, without a restart.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <filesystem>
#include <fstream>

#include "SweepWorld.h"
#include "app/widgets/SpeedButton.h"
#include "sim/SimBootloader.h"
#include "support/HexRecords.h"
#include "support/TempDir.h"

namespace ombrel::testing {
namespace {

const QString kNoAnswer = QString::fromUtf8("Keine oder falsche Antwort vom Gerät !!!");
const QString kReadOk = QString::fromUtf8("Gerät wurde ausgelesen!");
const char* const kUnitCommands[] = {"bbRead",    "bbSend",        "bbKal", "bbTest",
                                     "sbAbfrage", "bbReadVersion", "bInfo"};

class UnplugReplugTest : public ::testing::Test {
protected:
    World w;
    std::vector<std::string> problems;

    void TearDown() override {
        for (const std::string& p : problems) ADD_FAILURE() << p;
    }

    QWidget* control(const char* name) {
        return w.form->findChild<QWidget*>(QString::fromLatin1(name));
    }
    // Plugged back in, the adapter is found by a search and the unit connected again; then
    // a read-out works as before.
    void searchConnectAndRead() {
        w.adapter.plugIn();
        w.form->ClearLog();
        ASSERT_TRUE(w.click(w.form->bbSearchCom, &TForm1::bbSearchComClick, problems));
        EXPECT_EQ(w.form->cbCom->count(), 1);
        EXPECT_EQ(w.adapter.openCount() - w.adapter.closeCount(), 0)
            << "the dead handle was closed";
        ASSERT_TRUE(w.connect(problems)) << Joined(w.log());
        w.form->ClearLog();
        ASSERT_TRUE(w.click(w.form->bbRead, &TForm1::bbReadClick, problems));
        EXPECT_EQ(w.log().value(0), kReadOk);
        EXPECT_EQ(w.form->state().record, w.unitRecord());
    }
};

TEST_F(UnplugReplugTest, PulledOutDuringTheContinuousQuery) {
    ASSERT_TRUE(w.connect(problems));
    // Pulled out as the unit takes the third read-out frame: the start's and two ticks'.
    int readouts = 0;
    w.unit().afterFrame = [&](std::uint8_t b0, std::uint8_t b1) {
        if (b0 == 0xFE && b1 == 0xFF && ++readouts == 3) w.adapter.pullOut();
    };
    w.form->ClearLog();
    ASSERT_TRUE(w.clickQuery(problems));
    EXPECT_TRUE(w.tick());
    EXPECT_TRUE(w.tick());
    EXPECT_EQ(w.log(), (QStringList{QString(71, QLatin1Char('-')), kNoAnswer}));
    EXPECT_FALSE(w.form->Timer1->isActive()) << "the failed read-out stopped the query";
    EXPECT_FALSE(w.tick());
    w.unit().afterFrame = nullptr;

    // Back in, but the program's handle died with the old device: pressing the query
    // button once more fails again, and now unlocks what the query had locked.
    w.adapter.plugIn();
    ASSERT_TRUE(w.clickQuery(problems));
    EXPECT_FALSE(w.form->sbAbfrage->down());
    EXPECT_FALSE(w.form->Timer1->isActive());
    for (const char* name : {"bbSearchCom", "bbConnect", "bbRead", "bbLoad", "bbSave", "Memo1"})
        EXPECT_TRUE(control(name)->isEnabled()) << name;

    searchConnectAndRead();
    // And the query runs again.
    w.form->ClearLog();
    ASSERT_TRUE(w.clickQuery(problems));
    EXPECT_TRUE(w.tick());
    ASSERT_TRUE(w.clickQuery(problems));
    EXPECT_TRUE(w.log().isEmpty()) << Joined(w.log());
    EXPECT_TRUE(w.form->bbSend->isEnabled());
}

TEST_F(UnplugReplugTest, PulledOutDuringAnOutputTest) {
    ASSERT_TRUE(w.connect(problems));
    ASSERT_TRUE(w.click(w.form->bbTest, &TForm1::bbTestClick, problems));
    EXPECT_TRUE(w.tick());
    w.adapter.pullOut();
    EXPECT_TRUE(w.tick());
    EXPECT_FALSE(w.form->Timer1->isActive());
    // The test's own button ends it and unlocks the window.
    ASSERT_TRUE(w.click(w.form->bbTest, &TForm1::bbTestClick, problems));
    EXPECT_EQ(w.log().last(), QString::fromUtf8("Ausgangstest ist beendet"));
    searchConnectAndRead();
}

TEST_F(UnplugReplugTest, PulledOutDuringAFlash) {
    const TempDir dir;
    const std::string hex = dir.path("firmware.hex");
    std::vector<std::uint8_t> image(40 * 64);
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i * 13 + 1);
    std::ofstream(hex, std::ios::binary) << HexFile(image);

    // A clean run of the same update in a world of its own counts its library calls; here
    // the adapter is pulled out halfway through them, in the middle of the blocks.
    int calls = 0;
    {
        World probe;
        std::vector<std::string> ignored;
        ASSERT_TRUE(probe.connect(ignored));
        probe.platform.openAnswers = {hex};
        const int before = probe.adapter.libraryCalls();
        probe.form->bbUpdateClick();
        ASSERT_EQ(probe.unit().bootloader->blocksWritten(), 40);
        calls = probe.adapter.libraryCalls() - before;
    }

    ASSERT_TRUE(w.connect(problems));
    const sim::SimBootloader& boot = *w.unit().bootloader;
    w.platform.openAnswers = {hex};
    w.form->ClearLog();
    w.adapter.pullOutAtCall(calls / 2);
    ASSERT_TRUE(w.click(w.form->bbUpdate, &TForm1::bbUpdateClick, problems));
    EXPECT_FALSE(w.adapter.plugged());
    EXPECT_GT(boot.blocksWritten(), 0);
    EXPECT_LT(boot.blocksWritten(), 40);
    EXPECT_EQ(w.log().last(), QStringLiteral("Fehler: Unbekannte Blockantwort")) << Joined(w.log());
    // The window is back, as after any update: unlocked, the unit's commands waiting for a
    // connect, no adapter open.
    EXPECT_TRUE(w.form->isEnabled());
    EXPECT_TRUE(w.form->lblUpdate->isHidden());
    EXPECT_FALSE(w.form->bbUpdate->isHidden());
    for (const char* name : kUnitCommands) EXPECT_FALSE(control(name)->isEnabled()) << name;
    EXPECT_TRUE(w.form->bbConnect->isEnabled());
    EXPECT_EQ(w.form->state().adapter, 0u);

    searchConnectAndRead();
    // The update now goes through.
    w.platform.openAnswers = {hex};
    ASSERT_TRUE(w.click(w.form->bbUpdate, &TForm1::bbUpdateClick, problems));
    EXPECT_EQ(w.log(), (QStringList{QString::fromUtf8("Programmierung erfolgreich!"),
                                    QString::fromUtf8("Bitte neu verbinden!")}));
    EXPECT_TRUE(std::equal(image.begin(), image.end(), boot.flash().begin()));
}

TEST_F(UnplugReplugTest, ASearchWhileOutFindsNothingAndOneAfterwardsFindsItAgain) {
    ASSERT_TRUE(w.connect(problems));
    w.adapter.pullOut();
    ASSERT_TRUE(w.click(w.form->bbSearchCom, &TForm1::bbSearchComClick, problems));
    EXPECT_EQ(w.form->cbCom->count(), 0);
    EXPECT_FALSE(w.form->bbConnect->isEnabled());
    searchConnectAndRead();
}

}  // namespace
}  // namespace ombrel::testing
