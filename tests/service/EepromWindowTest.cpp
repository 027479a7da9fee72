#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <chrono>

#include "dongle/Text.h"
#include "service/EepromWindowFixture.h"

namespace ombrel::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Button = widgets::UpDown::Button;
using std::chrono::milliseconds;

TEST_F(EepromWindowTest, WriteSendsValueAddressAndSumAfterTheQuestion) {
    struct Case {
        int address;
        int value;
        Bytes frame;
    };
    const Case cases[] = {
        {0x10, 0x55, {0x55, 0x10, 0x65}}, {253, 0xFF, {0xFF, 0xFD, 0xFC}},  // the sum wraps
    };
    // The question comes whatever the confirmation switch says.
    form->state().confirm = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        adapter->clearTranscript();
        platform.questions.clear();
        write(c.address, c.value);
        EXPECT_EQ(platform.questions,
                  std::vector<std::string>{_("ACHTUNG:\nSoll das EEprom an der angegebenen "
                                             "Adresse überschrieben werden?\n")});
        EXPECT_EQ(sent(), c.frame);
        EXPECT_EQ(unit().eeprom[static_cast<std::size_t>(c.address)], c.value);
        EXPECT_TRUE(eeprom.bWrite->isEnabled());
    }
    EXPECT_TRUE(log().isEmpty());  // a write reports nothing
}

TEST_F(EepromWindowTest, NoToTheQuestionSendsNothing) {
    const int opensBefore = adapter->openCount();
    write(0x10, 0x55, /*answerYes=*/false);
    EXPECT_TRUE(adapter->transcript().empty());
    EXPECT_EQ(adapter->openCount(), opensBefore);
    EXPECT_EQ(unit().eeprom[0x10], 0xFF);
}

TEST_F(EepromWindowTest, ReadListsEachAddressAfterTheUnitsPause) {
    unit().eeprom[5] = 0x2A;
    form->AppendLog("old line");
    read(5, 5);
    EXPECT_EQ(sent(), (Bytes{0x05, 0xFE, 0x03}));
    EXPECT_EQ(answered(), (Bytes{0x2A, 0x2A}));
    EXPECT_EQ(log(), QStringList{QStringLiteral("Adr:5 -> 0x2A (42)")});
    EXPECT_TRUE(eeprom.bRead->isEnabled());

    // The first calibration date of a unit calibrated on 7 March 2026; address 2's frame
    // wraps its sum.
    unit().eeprom[240] = 7;
    unit().eeprom[241] = 3;
    unit().eeprom[242] = 26;
    adapter->clearTranscript();
    read(240, 242);
    EXPECT_EQ(log(), (QStringList{QStringLiteral("Adr:240 -> 0x07 (7)"),
                                  QStringLiteral("Adr:241 -> 0x03 (3)"),
                                  QStringLiteral("Adr:242 -> 0x1A (26)")}));
    // Between one frame and the next the program waits 400 ms for the answer.
    const auto& t = adapter->transcript();
    std::vector<Clock::Duration> frameEnds;
    std::vector<Clock::Duration> frameStarts;
    int hostBytes = 0;
    for (const sim::WireByte& b : t) {
        if (b.from != sim::WireByte::From::Host) continue;
        if (hostBytes % 3 == 0) frameStarts.push_back(b.time);
        if (hostBytes % 3 == 2) frameEnds.push_back(b.time);
        ++hostBytes;
    }
    ASSERT_EQ(frameStarts.size(), 3u);
    for (std::size_t i = 1; i < frameStarts.size(); ++i) {
        const auto gap = frameStarts[i] - frameEnds[i - 1];
        EXPECT_GE(gap, milliseconds(400));
        EXPECT_LT(gap, milliseconds(410));
    }

    adapter->clearTranscript();
    read(2, 2);
    EXPECT_EQ(sent(), (Bytes{0x02, 0xFE, 0x00}));
}

TEST_F(EepromWindowTest, BadAnswersAreSkippedAndTheRunGoesOn) {
    unit().eeprom[5] = 0x2A;
    unit().eeprom[6] = 0x2B;
    struct Case {
        const char* name;
        sim::AnswerFault fault;
    };
    const Case cases[] = {
        {"bytes differ (2A 7F)", {sim::AnswerFault::Kind::CorruptByte, 1}},
        {"one byte only", {sim::AnswerFault::Kind::Short, 1}},
        {"no answer", {sim::AnswerFault::Kind::NoAnswer, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        adapter->queueAnswerFaults(c.fault);
        read(5, 6);
        EXPECT_EQ(log(), QStringList{QStringLiteral("Adr:6 -> 0x2B (43)")});
    }
}

TEST_F(EepromWindowTest, FromAboveToClearsTheLogAndReadsNothing) {
    form->AppendLog("old line");
    read(10, 5);
    EXPECT_TRUE(log().isEmpty());
    EXPECT_TRUE(sent().empty());
}

TEST_F(EepromWindowTest, FullRangeEndsAfterTheLastAddress) {
    for (int a = 0; a < 256; ++a)
        unit().eeprom[static_cast<std::size_t>(a)] = static_cast<std::uint8_t>(a);
    const auto start = clock.now();
    read(0, 255);
    const QStringList lines = log();
    ASSERT_EQ(lines.size(), 256);
    EXPECT_EQ(lines.back(), QStringLiteral("Adr:255 -> 0xFF (255)"));
    EXPECT_EQ(sent().size(), 256u * 3);
    EXPECT_GE(clock.now() - start, milliseconds(256 * 400));
}

TEST_F(EepromWindowTest, NoAdapterStopsSilentlyAndColoursTheSelectorRed) {
    adapter->unplug();
    form->AppendLog("old line");
    read(5, 5);
    write(0x10, 0x55);
    EXPECT_EQ(log(), QStringList{QStringLiteral("old line")});
    EXPECT_EQ(form->selectorColour(), SelectorColour::Red);
    EXPECT_TRUE(eeprom.bRead->isEnabled());
    EXPECT_TRUE(eeprom.bWrite->isEnabled());
}

TEST_F(EepromWindowTest, SpinnerRangesAndTheFromToCoupling) {
    eeprom.show();
    // The write address stops short of the read (0xFE) and command (0xFF) frames.
    const std::pair<widgets::UpDown*, int> ranges[] = {{eeprom.udAdress, 253},
                                                       {eeprom.udData, 255},
                                                       {eeprom.udAdrStart, 255},
                                                       {eeprom.udAdrEnd, 255}};
    for (const auto& [upDown, maximum] : ranges) {
        SCOPED_TRACE(upDown->objectName().toStdString());
        EXPECT_EQ(upDown->minimum(), 0);
        EXPECT_EQ(upDown->maximum(), maximum);
        upDown->setPosition(maximum);
        clickArrow(upDown, Button::Next);  // no wrap-around
        EXPECT_EQ(upDown->position(), maximum);
        upDown->setPosition(0);
    }

    eeprom.udAdrEnd->setPosition(9);
    clickArrow(eeprom.udAdrStart, Button::Next);
    EXPECT_EQ(eeprom.udAdrEnd->position(), 1);
    EXPECT_EQ(eeprom.edAdrEnd->text(), QStringLiteral("1"));

    // Typing a start does not move the end.
    eeprom.edAdrStart->setText(QStringLiteral("7"));
    emit eeprom.edAdrStart->editingFinished();
    EXPECT_EQ(eeprom.udAdrStart->position(), 7);
    EXPECT_EQ(eeprom.udAdrEnd->position(), 1);

    // A typed address beyond the write range is not taken: no frame can name 0xFE.
    eeprom.edAdress->setText(QStringLiteral("254"));
    emit eeprom.edAdress->editingFinished();
    EXPECT_EQ(eeprom.udAdress->position(), 0);
}

TEST_F(EepromWindowTest, SimulatedUnitAnswersAfterAConnect) {
    // As a person meets it with --simulate: the unit starts in its operating mode, silent
    // on the line, until "Verbinden" powers it up for communication.
    unit().setMode(sim::SimUnit::Mode::Operating);
    read(254, 255);
    EXPECT_TRUE(log().isEmpty());

    form->bbConnect->click();
    write(0xF0, 0x07);
    read(240, 240);
    EXPECT_EQ(log(), QStringList{QStringLiteral("Adr:240 -> 0x07 (7)")});
}

TEST_F(EepromWindowTest, KeywordShowsTheUntranslatedWindowAndItsCloseBoxHidesIt) {
    EXPECT_TRUE(eeprom.isHidden());
    type(QStringLiteral("murle"));
    pressEnter();  // the log looks for keywords as each key arrives
    EXPECT_TRUE(eeprom.isVisible());
    EXPECT_EQ(log(), (QStringList{QStringLiteral("murle"), QString()}));  // nothing cleared
    EXPECT_EQ(eeprom.windowTitle(), QStringLiteral("EEprom"));
    EXPECT_EQ(eeprom.bWrite->text(), QStringLiteral("Write"));
    EXPECT_EQ(eeprom.Label1->text(), QStringLiteral("Adress"));

    eeprom.udAdrStart->setPosition(3);
    EXPECT_TRUE(eeprom.close());
    EXPECT_TRUE(eeprom.isHidden());
    pressEnter();
    EXPECT_TRUE(eeprom.isVisible());
    EXPECT_EQ(eeprom.udAdrStart->position(), 3);  // the same window, only hidden meanwhile
}

}  // namespace
}  // namespace ombrel::testing
