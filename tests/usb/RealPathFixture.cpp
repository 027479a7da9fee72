#include "RealPathFixture.h"

#include <string>

#include "support/D2xxEmulation.h"

namespace ombrel::testing {

RealPathBase::RealPathBase(BackendKind backend)
    : backend_(backend),
      d2xxEmulator(D2xxEmulation()),
      lib(MakeRealBackend(backend, clock).library),
      adapters(std::make_unique<AdapterLayer>(*lib, clock)) {}

void RealPathBase::SetUp() {
    ASSERT_NE(d2xxEmulator, nullptr) << "no emulated D2XX library at OMBREL_D2XX_LIBRARY";
    emulator.removeAllChips();
    emulator.clearBrokenRules();
    // Recorded, and checked at the end of the test; a test that provokes one looks itself.
    emulator.onRuleBroken([](const std::string&) {});
    d2xxEmulator->removeAllChips();
    d2xxEmulator->clearBrokenRules();
    d2xxEmulator->onRuleBroken([](const std::string&) {});
}

void RealPathBase::TearDown() {
    closeWindow();
    form.reset();
    EXPECT_EQ(openHandles(), 0) << "a handle was left open";
    EXPECT_EQ(emulator.liveContexts(), 0) << "a libusb session was left running";
    if (!expectBrokenRules) {
        for (const std::string& rule : emulator.brokenRules()) ADD_FAILURE() << rule;
        if (d2xxEmulator)
            for (const std::string& rule : d2xxEmulator->brokenRules()) ADD_FAILURE() << rule;
    }
}

EmulatedAdapter RealPathBase::addUnitChip(usbemu::ChipKind kind, std::uint16_t word43,
                                          std::uint16_t word44, std::uint8_t cbusLevels,
                                          sim::EepromContents eeprom) {
    sim::SimAdapterConfig line;
    line.eeprom.contents = eeprom;
    line.eepromWord43 = word43;
    line.eepromWord44 = word44;
    line.initialCbusLevels = cbusLevels;
    EmulatedAdapter chip;
    if (onD2xx()) {
        d2xxemu::ChipSetup setup;
        setup.kind =
            kind == usbemu::ChipKind::FTX ? d2xxemu::ChipKind::FTX : d2xxemu::ChipKind::FT232R;
        setup.line = line;
        chip.d2xx = &d2xxEmulator->addChip(setup);
        chip.line = &chip.d2xx->line();
    } else {
        usbemu::ChipSetup setup;
        setup.kind = kind;
        setup.line = line;
        chip.usb = &emulator.addChip(setup);
        chip.line = &chip.usb->line();
    }
    chip.line->unit()->identity = {0x35, 5001, 0x00};
    return chip;
}

EmulatedAdapter RealPathBase::addDualChannelChip() {
    EmulatedAdapter chip;
    if (onD2xx()) {
        d2xxemu::ChipSetup setup;
        setup.kind = d2xxemu::ChipKind::FT2232H;
        setup.line.withUnit = false;
        chip.d2xx = &d2xxEmulator->addChip(setup);
        chip.line = &chip.d2xx->line();
    } else {
        usbemu::ChipSetup setup;
        setup.kind = usbemu::ChipKind::FT2232;
        setup.line.withUnit = false;
        chip.usb = &emulator.addChip(setup);
        chip.line = &chip.usb->line();
    }
    return chip;
}

void RealPathBase::refuseAccess(EmulatedAdapter& chip, bool refuse) {
    if (chip.usb) chip.usb->denyAccess(refuse);
    if (chip.d2xx) chip.d2xx->refuseOpen(refuse);
}

void RealPathBase::holdByOtherProgram(EmulatedAdapter& chip) {
    if (chip.usb) chip.usb->holdByOtherProgram(true);
    if (chip.d2xx) chip.d2xx->refuseOpen(true);
}

void RealPathBase::pullOutSoon(EmulatedAdapter& chip, int n) {
    if (chip.usb) chip.usb->pullOutAtTransfer(n);
    if (chip.d2xx) chip.line->pullOutAtCall(n);
}

void RealPathBase::plugBackIn(EmulatedAdapter& chip) {
    if (chip.usb) chip.usb->plugIn();
    if (chip.d2xx) chip.line->plugIn();
}

int RealPathBase::openHandles() const {
    return emulator.openHandles() + (d2xxEmulator ? d2xxEmulator->openHandles() : 0);
}

QString RealPathBase::heldElsewhereLine() const {
    return onD2xx()
               ? QStringLiteral("Adapter an USB 0x1020 wird von einem anderen Programm benutzt.")
               : QStringLiteral("Adapter an USB 001/002 wird von einem anderen Programm benutzt.");
}

TForm1& RealPathBase::showWindow() {
    form = std::make_unique<TForm1>(
        Environment{*adapters, clock, platform, preferences, &eepromWindow});
    form->show();
    return *form;
}

void RealPathBase::closeWindow() {
    if (form) form->close();
}

std::vector<std::uint8_t> RealPathBase::hostBytes(const EmulatedAdapter& chip) {
    std::vector<std::uint8_t> out;
    for (const auto& w : chip.line->transcript())
        if (w.from == sim::WireByte::From::Host) out.push_back(w.byte);
    return out;
}

std::string BackendName(const ::testing::TestParamInfo<BackendKind>& info) {
    return info.param == BackendKind::D2xx ? "d2xx" : "libftdi";
}

}  // namespace ombrel::testing
