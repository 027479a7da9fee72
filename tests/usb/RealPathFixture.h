#pragma once

#include <gtest/gtest.h>

#include <QStringList>
#include <QWidget>
#include <memory>
#include <ostream>
#include <vector>

#include "app/TForm1.h"
#include "dongle/AdapterLayer.h"
#include "dongle/Clock.h"
#include "dongle/RealBackend.h"
#include "sim/d2xx/D2xxEmulator.h"
#include "sim/usb/UsbEmulator.h"
#include "support/FakePlatform.h"
#include "support/MemoryPreferenceStore.h"
#include "support/QtPrinters.h"

namespace ombrel {
// Names the backend in the listed test cases instead of its bytes.
inline void PrintTo(BackendKind kind, std::ostream* out) {
    *out << (kind == BackendKind::D2xx ? "d2xx" : "libftdi");
}
}  // namespace ombrel

namespace ombrel::testing {

// One emulated chip, whichever emulation holds it: the line with the unit is the same sim
// adapter either way; the chip of the one emulation the test runs on is set.
struct EmulatedAdapter {
    sim::SimAdapter* line = nullptr;
    usbemu::Chip* usb = nullptr;    // the libftdi1 path
    d2xxemu::Chip* d2xx = nullptr;  // the D2XX path
};

// The adapter backend a technician runs, in real time, over FTDI chips emulated below the
// library it talks to: libftdi1 (real, unmodified) over the libusb stand-in, or the D2XX
// backend over the emulated D2XX library. Every test starts without chips; at its end no
// handle and no libusb session may be left, and no rule of either library broken unless it
// said so.
class RealPathBase : public ::testing::Test {
protected:
    BackendKind backend_;
    usbemu::Emulator& emulator = *ombrel_usbemu();
    d2xxemu::Emulator* d2xxEmulator;
    SteadyClock clock;
    std::unique_ptr<AdapterLibrary> lib;
    std::unique_ptr<AdapterLayer> adapters;
    FakePlatform platform{clock};
    MemoryPreferenceStore preferences;
    QWidget eepromWindow;
    std::unique_ptr<TForm1> form;
    bool expectBrokenRules = false;

    explicit RealPathBase(BackendKind backend);
    void SetUp() override;
    void TearDown() override;

    bool onD2xx() const { return backend_ == BackendKind::D2xx; }
    // A chip with a unit behind it that answers the handshake 35 13 89 00 D1; the chip kind
    // is named as the libusb stand-in names it.
    EmulatedAdapter addUnitChip(usbemu::ChipKind kind, std::uint16_t word43 = 0x1234,
                                std::uint16_t word44 = 0x5678, std::uint8_t cbusLevels = 0x04,
                                sim::EepromContents eeprom = sim::EepromContents::SetUp);
    EmulatedAdapter addDualChannelChip();
    // Opening the chip is refused: on the libftdi1 path the system denies access (no udev
    // rule), on D2XX the library will not open it.
    void refuseAccess(EmulatedAdapter& chip, bool refuse);
    // Another program holds the chip.
    void holdByOtherProgram(EmulatedAdapter& chip);
    // The chip is pulled out at the n-th USB transfer, or the n-th D2XX call, from now.
    void pullOutSoon(EmulatedAdapter& chip, int n);
    void plugBackIn(EmulatedAdapter& chip);
    int openHandles() const;
    // How the other programs' refusal reads in the log for the first chip.
    QString heldElsewhereLine() const;

    TForm1& showWindow();
    void closeWindow();

    template <typename T = QWidget>
    T* control(const char* name) {
        T* w = form->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    bool enabled(const char* name) { return control(name)->isEnabled(); }
    QStringList log() const { return form->logLines(); }
    // The bytes the host put on a chip's line, in order.
    static std::vector<std::uint8_t> hostBytes(const EmulatedAdapter& chip);
};

// The window's real-path tests run on both backends.
class RealPathTest : public RealPathBase, public ::testing::WithParamInterface<BackendKind> {
protected:
    RealPathTest() : RealPathBase(GetParam()) {}
};

// "libftdi" or "d2xx", for the test names.
std::string BackendName(const ::testing::TestParamInfo<BackendKind>& info);

}  // namespace ombrel::testing
