// No device operation leaves the window without a chance to repaint for longer than 50 ms,
// whether the unit answers or stays silent, so the desktop never offers to kill it.
#include <unistd.h>

#include <QCoreApplication>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "SweepWorld.h"
#include "support/HexRecords.h"
#include "app/widgets/SpeedButton.h"
#include "app/widgets/UpDown.h"

namespace ombrel::testing {
namespace {

using namespace std::chrono_literals;

struct Operation {
    const char* name;
    std::function<void(World&, std::vector<std::string>&)> run;
};

std::string FirmwareFile() {
    std::vector<std::uint8_t> bytes(128);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 3);
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("ombrel-repaint-" + std::to_string(getpid()) + ".hex"))
                                 .string();
    std::ofstream(path, std::ios::binary) << HexFile(bytes);
    return path;
}

const Operation kOperations[] = {
    {"Connect", [](World& w, auto& p) { w.click(w.form->bbConnect, &TForm1::bbConnectClick, p); }},
    {"Disconnect",
     [](World& w, auto& p) { w.click(w.form->bbDisconnect, &TForm1::bbDisconnectClick, p); }},
    {"ReadOut", [](World& w, auto& p) { w.click(w.form->bbRead, &TForm1::bbReadClick, p); }},
    {"Transfer", [](World& w, auto& p) { w.click(w.form->bbSend, &TForm1::bbSendClick, p); }},
    {"Version",
     [](World& w, auto& p) { w.click(w.form->bbReadVersion, &TForm1::bbReadVersionClick, p); }},
    {"Info", [](World& w, auto& p) { w.click(w.form->bInfo, &TForm1::bInfoClick, p); }},
    {"Query",
     [](World& w, auto& p) {
         w.clickQuery(p);
         for (int i = 0; i < 3; ++i) w.tick();
         if (w.form->sbAbfrage->down()) w.clickQuery(p);
     }},
    {"OutputTest",
     [](World& w, auto& p) {
         w.click(w.form->bbTest, &TForm1::bbTestClick, p);
         for (int i = 0; i < 3; ++i) w.tick();
         if (w.form->Timer1->isActive()) w.click(w.form->bbTest, &TForm1::bbTestClick, p);
     }},
    {"Calibration", [](World& w, auto& p) { w.click(w.form->bbKal, &TForm1::bbKalClick, p); }},
    {"Update",
     [](World& w, auto& p) {
         const std::string file = FirmwareFile();
         w.platform.openAnswers = {file};
         w.click(w.form->bbUpdate, &TForm1::bbUpdateClick, p);
         w.platform.openAnswers.clear();
         std::filesystem::remove(file);
     }},
    {"EepromRead",
     [](World& w, auto&) {
         w.eeprom.udAdrStart->setPosition(0);
         w.eeprom.udAdrEnd->setPosition(3);
         w.eeprom.bReadClick();
     }},
    {"EepromWrite",
     [](World& w, auto&) {
         w.platform.yesNoAnswers = {true};
         w.eeprom.bWriteClick();
     }},
};

// The longest stretch of clock time in [from, to] without a chance to repaint.
Clock::Duration LongestStretch(std::vector<Clock::Duration> chances, Clock::Duration from,
                               Clock::Duration to) {
    chances.push_back(from);
    chances.push_back(to);
    std::sort(chances.begin(), chances.end());
    Clock::Duration longest{0};
    for (std::size_t i = 1; i < chances.size(); ++i)
        longest = std::max(longest, chances[i] - chances[i - 1]);
    return longest;
}

TEST(RepaintTest, EveryOperationLetsTheWindowRepaintAtLeastEvery50Ms) {
    for (const bool silent : {false, true}) {
        for (const Operation& op : kOperations) {
            World w;
            std::vector<std::string> problems;
            if (std::string(op.name) != "Connect") {
                ASSERT_TRUE(w.connect(problems)) << op.name;
            }
            // A silent unit: powered and in its mode, but it never answers.
            if (silent) w.adapter.queueAnswerFaults({sim::AnswerFault::Kind::NoAnswer}, 100000);
            w.platform.repaintChances.clear();
            const Clock::Duration start = w.clock.now();
            op.run(w, problems);
            const Clock::Duration end = w.clock.now();
            EXPECT_GT(end - start, 0ms) << op.name << " talked to the unit";
            EXPECT_LE(LongestStretch(w.platform.repaintChances, start, end), 50ms)
                << op.name << (silent ? " against a silent unit" : "");
        }
    }
}

TEST(RepaintTest, ACloseDuringAnOperationFollowsItsEnd) {
    World w;
    std::vector<std::string> problems;
    ASSERT_TRUE(w.connect(problems));
    w.eeprom.udAdrStart->setPosition(0);
    w.eeprom.udAdrEnd->setPosition(15);
    w.form->ClearLog();
    // The user closes the window while the listing runs.
    int closes = 0;
    w.platform.onRepaintWhileWaiting = [&] {
        if (closes++ == 3) w.form->close();
    };
    w.eeprom.bReadClick();
    w.platform.onRepaintWhileWaiting = nullptr;
    ASSERT_GT(closes, 3);
    EXPECT_TRUE(w.form->isVisible()) << "not closed in the middle";
    EXPECT_EQ(w.log().size(), 16) << "the listing ran to its end: " << Joined(w.log());
    EXPECT_NE(w.form->state().adapter, 0u);

    QCoreApplication::processEvents();
    EXPECT_FALSE(w.form->isVisible()) << "closed once the listing was over";
    EXPECT_EQ(w.form->state().adapter, 0u) << "and the adapter with it";
}

}  // namespace
}  // namespace ombrel::testing
