#pragma once

#include <QPushButton>
#include <QTest>
#include <cstdint>
#include <vector>

#include "app/WindowFixture.h"
#include "app/widgets/UpDown.h"
#include "app/service/MainWindowLink.h"
#include "app/service/TForm2.h"

namespace ombrel::testing {

// The main window and the EEPROM window as the program builds them, on one simulated
// adapter whose unit is in communication mode (as after a connect). The wire transcript
// and the log start empty once the main window has shown and searched its ports.
class EepromWindowTest : public WindowTest {
protected:
    TForm2 eeprom;  // made before the main window, as in the program
    sim::SimAdapter* adapter = nullptr;

    void SetUp() override {
        adapter = &lib.addAdapter();
        adapter->unit()->setMode(sim::SimUnit::Mode::Communication);
        form =
            std::make_unique<TForm1>(Environment{adapters, clock, platform, preferences, &eeprom});
        eeprom.attach(MainWindowLink(*form));
        form->show();
        form->ClearLog();
        adapter->clearTranscript();
    }

    sim::SimUnit& unit() { return *adapter->unit(); }

    std::vector<std::uint8_t> sent() const { return adapter->bytesFrom(sim::WireByte::From::Host); }
    std::vector<std::uint8_t> answered() const {
        return adapter->bytesFrom(sim::WireByte::From::Unit);
    }

    // A user's click on an arrow of a spinner.
    static void clickArrow(widgets::UpDown* upDown, widgets::UpDown::Button which) {
        QTest::mouseClick(upDown, Qt::LeftButton, {}, upDown->arrowRect(which).center());
    }

    void write(int address, int value, bool answerYes = true) {
        eeprom.udAdress->setPosition(address);
        eeprom.udData->setPosition(value);
        platform.yesNoAnswers.push_back(answerYes);
        eeprom.bWrite->click();
    }
    void read(int first, int last) {
        eeprom.udAdrStart->setPosition(first);
        eeprom.udAdrEnd->setPosition(last);
        eeprom.bRead->click();
    }
};

}  // namespace ombrel::testing
