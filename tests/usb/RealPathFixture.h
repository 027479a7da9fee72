#pragma once

#include <gtest/gtest.h>

#include <QStringList>
#include <QWidget>
#include <memory>
#include <vector>

#include "app/TForm1.h"
#include "dongle/AdapterLayer.h"
#include "dongle/Clock.h"
#include "dongle/LibFtdiBackend.h"
#include "sim/usb/UsbEmulator.h"
#include "support/FakePlatform.h"
#include "support/MemoryPreferenceStore.h"
#include "support/QtPrinters.h"

namespace ombrel::testing {

// The adapter backend a technician runs, on the real libftdi1, over FTDI chips emulated
// behind the libusb stand-in, in real time. Every test starts without chips; at its end no
// handle and no libusb session may be left, and no libusb rule broken unless it said so.
class RealPathTest : public ::testing::Test {
protected:
    usbemu::Emulator& emulator = *ombrel_usbemu();
    SteadyClock clock;
    LibFtdiBackend lib{clock};
    AdapterLayer adapters{lib, clock};
    FakePlatform platform{clock};
    MemoryPreferenceStore preferences;
    QWidget eepromWindow;
    std::unique_ptr<TForm1> form;
    bool expectBrokenRules = false;

    void SetUp() override;
    void TearDown() override;

    // A chip with a unit behind it that answers the handshake 35 13 89 00 D1.
    usbemu::Chip& addUnitChip(usbemu::ChipKind kind, std::uint16_t word43 = 0x1234,
                              std::uint16_t word44 = 0x5678, std::uint8_t cbusLevels = 0x04);
    usbemu::Chip& addDualChannelChip();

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
    static std::vector<std::uint8_t> hostBytes(usbemu::Chip& chip);
};

}  // namespace ombrel::testing
