#include "RealPathFixture.h"

#include <string>

namespace ombrel::testing {

void RealPathTest::SetUp() {
    emulator.removeAllChips();
    emulator.clearBrokenRules();
    // Recorded, and checked at the end of the test; a test that provokes one looks itself.
    emulator.onRuleBroken([](const std::string&) {});
}

void RealPathTest::TearDown() {
    closeWindow();
    form.reset();
    EXPECT_EQ(emulator.openHandles(), 0) << "a handle was left open";
    EXPECT_EQ(emulator.liveContexts(), 0) << "a libusb session was left running";
    if (!expectBrokenRules) {
        for (const std::string& rule : emulator.brokenRules()) ADD_FAILURE() << rule;
    }
}

usbemu::Chip& RealPathTest::addUnitChip(usbemu::ChipKind kind, std::uint16_t word43,
                                        std::uint16_t word44, std::uint8_t cbusLevels) {
    usbemu::ChipSetup setup;
    setup.kind = kind;
    setup.line.eepromWord43 = word43;
    setup.line.eepromWord44 = word44;
    setup.line.initialCbusLevels = cbusLevels;
    usbemu::Chip& chip = emulator.addChip(setup);
    chip.line().unit()->identity = {0x35, 5001, 0x00};
    return chip;
}

usbemu::Chip& RealPathTest::addDualChannelChip() {
    usbemu::ChipSetup setup;
    setup.kind = usbemu::ChipKind::FT2232;
    setup.line.withUnit = false;
    return emulator.addChip(setup);
}

TForm1& RealPathTest::showWindow() {
    form = std::make_unique<TForm1>(
        Environment{adapters, clock, platform, preferences, &eepromWindow});
    form->show();
    return *form;
}

void RealPathTest::closeWindow() {
    if (form) form->close();
}

std::vector<std::uint8_t> RealPathTest::hostBytes(usbemu::Chip& chip) {
    std::vector<std::uint8_t> out;
    for (const auto& w : chip.line().transcript())
        if (w.from == sim::WireByte::From::Host) out.push_back(w.byte);
    return out;
}

}  // namespace ombrel::testing
