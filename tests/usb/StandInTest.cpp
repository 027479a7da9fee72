// The libusb stand-in itself: its rule checks fire, its faults reach the backend as a real
// adapter's would, and the chip speaks FTDI's USB protocol as libftdi1 expects it.
#include <ftdi.h>
#include <libusb.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "RealPathFixture.h"
#include "sim/usb/BaudDivisor.h"

namespace ombrel::testing {
namespace {

using usbemu::ChipKind;
using Bytes = std::vector<std::uint8_t>;

TEST(BaudDivisorTest, DecodesTheRateTheLineRunsAt) {
    struct Case {
        std::uint16_t value, index;
        double rate;
    };
    // Divisor = 3 MHz / rate, fraction in eighths coded as the chips expect it.
    const Case cases[] = {
        {0x04E2, 0, 2400.0},                // 1250
        {0x4138, 0, 9600.0},                // 312 + 4/8: what 2400 x 4 becomes
        {0x809C, 0, 19200.0},               // 156 + 2/8
        {0xC064, 0, 24'000'000.0 / 801.0},  // 100 + 1/8
        {0x0064, 1, 24'000'000.0 / 803.0},  // 100 + 3/8, third code bit in the index
        {0x4064, 1, 24'000'000.0 / 805.0},  // 100 + 5/8
        {0xC064, 1, 24'000'000.0 / 807.0},  // 100 + 7/8
        {0x001A, 0, 24'000'000.0 / 208.0},  // 26, the nearest to 115200
        {0x0000, 0, 3'000'000.0},
        {0x0001, 0, 2'000'000.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(usbemu::LineRateFromDivisor(c.value, c.index), c.rate)
            << std::hex << c.value << " " << c.index;
}

class StandInTest : public RealPathBase {
public:  // for the cases of a table, which run as lambdas
    libusb_context* ctx = nullptr;
    libusb_device** devices = nullptr;

    StandInTest() : RealPathBase(BackendKind::LibFtdi) {}

    // A libusb session listing the chips, as a program of its own would open one.
    libusb_device* listFirst() {
        EXPECT_EQ(libusb_init(&ctx), 0);
        EXPECT_GE(libusb_get_device_list(ctx, &devices), 1);
        return devices[0];
    }
};

TEST_F(StandInTest, EveryBrokenRuleIsReported) {
    addUnitChip(ChipKind::FT232R);
    expectBrokenRules = true;
    struct Case {
        const char* name;
        std::function<void(StandInTest&)> run;
        const char* rule;
    };
    const Case cases[] = {
        {"device after its context",
         [](StandInTest& t) {
             libusb_device* dev = t.listFirst();
             libusb_ref_device(dev);
             libusb_free_device_list(t.devices, 1);
             libusb_exit(t.ctx);
             libusb_device_handle* h = nullptr;
             EXPECT_NE(libusb_open(dev, &h), 0);
         },
         "libusb_open: device used after its context was exited (libusb_exit)"},
        {"handle after close",
         [](StandInTest& t) {
             libusb_device_handle* h = nullptr;
             ASSERT_EQ(libusb_open(t.listFirst(), &h), 0);
             libusb_free_device_list(t.devices, 1);
             libusb_close(h);
             unsigned char status[2];
             EXPECT_LT(libusb_control_transfer(h, 0xC0, 0x05, 0, 0, status, 2, 100), 0);
             libusb_exit(t.ctx);
         },
         "libusb_control_transfer: handle used after libusb_close"},
        {"transfer on an unclaimed interface",
         [](StandInTest& t) {
             libusb_device_handle* h = nullptr;
             ASSERT_EQ(libusb_open(t.listFirst(), &h), 0);
             libusb_free_device_list(t.devices, 1);
             unsigned char byte = 0x55;
             int moved = 0;
             EXPECT_LT(libusb_bulk_transfer(h, 0x02, &byte, 1, &moved, 100), 0);
             libusb_close(h);
             libusb_exit(t.ctx);
         },
         "libusb_bulk_transfer: endpoint 2 of interface 0, which was not claimed"},
        {"context exited with an open handle",
         [](StandInTest& t) {
             libusb_device_handle* h = nullptr;
             ASSERT_EQ(libusb_open(t.listFirst(), &h), 0);
             libusb_free_device_list(t.devices, 1);
             libusb_exit(t.ctx);
             libusb_close(h);  // too late, and now a handle of an exited context
         },
         "libusb_exit: context exited with 1 handle(s) still open"},
    };
    for (const Case& c : cases) {
        emulator.clearBrokenRules();
        c.run(*this);
        ASSERT_FALSE(emulator.brokenRules().empty()) << c.name;
        EXPECT_EQ(emulator.brokenRules().front(), c.rule) << c.name;
    }
}

TEST_F(StandInTest, TheFormerEnumerationOpensADeviceOfAnExitedContext) {
    // What the backend did: list in a context of its own, keep the device, end the
    // context, open the device later in another one.
    addUnitChip(ChipKind::FT232R);
    expectBrokenRules = true;
    ftdi_context* lister = ftdi_new();
    ftdi_device_list* list = nullptr;
    ASSERT_EQ(ftdi_usb_find_all(lister, &list, 0, 0), 1);
    libusb_device* kept = libusb_ref_device(list->dev);
    ftdi_list_free(&list);
    ftdi_free(lister);
    ftdi_context* opener = ftdi_new();
    EXPECT_NE(ftdi_usb_open_dev(opener, kept), 0);
    ftdi_free(opener);
    ASSERT_FALSE(emulator.brokenRules().empty());
    EXPECT_EQ(emulator.brokenRules().front(),
              "libusb_open: device used after its context was exited (libusb_exit)");
}

TEST_F(StandInTest, KernelDriverComesBackOnlyWhenTheProgramAsksForIt) {
    usbemu::Chip& chip = *addUnitChip(ChipKind::FT232R).usb;
    // libftdi's default: detached at open and never attached again.
    ftdi_context* ftdi = ftdi_new();
    ASSERT_EQ(ftdi_usb_open(ftdi, 0x0403, 0x6001), 0);
    EXPECT_FALSE(chip.kernelDriverAttached(0));
    ftdi_usb_close(ftdi);
    ftdi_free(ftdi);
    EXPECT_FALSE(chip.kernelDriverAttached(0)) << "the serial device stays gone";

    // The backend, on the adapter plugged in afresh: attached again once it is closed.
    chip.pullOut();
    chip.plugIn();
    ASSERT_TRUE(chip.kernelDriverAttached(0));
    unsigned count = 0;
    ASSERT_EQ(lib->createDeviceInfoList(count), FtStatus::Ok);
    FtHandle h = 0;
    ASSERT_EQ(lib->open(0, h), FtStatus::Ok);
    EXPECT_NE(h, 0u) << "0 is every caller's 'no adapter open'";
    EXPECT_FALSE(chip.kernelDriverAttached(0));
    EXPECT_EQ(lib->close(h), FtStatus::Ok);
    EXPECT_TRUE(chip.kernelDriverAttached(0));
}

TEST_F(StandInTest, OpenFailuresNameTheirCause) {
    usbemu::Chip& chip = *addUnitChip(ChipKind::FT232R).usb;
    unsigned count = 0;
    ASSERT_EQ(lib->createDeviceInfoList(count), FtStatus::Ok);
    ASSERT_EQ(count, 1u);
    FtDeviceInfo info;
    ASSERT_EQ(lib->getDeviceInfoDetail(0, info), FtStatus::Ok);
    EXPECT_EQ(info.type, FtDeviceType::FT232R);
    EXPECT_EQ(info.usbId, 0x04036001u);
    EXPECT_EQ(info.location, "001/002");
    FtHandle h = 0;
    chip.denyAccess(true);
    EXPECT_EQ(lib->open(0, h), FtStatus::AccessDenied);
    chip.denyAccess(false);
    chip.holdByOtherProgram(true);
    EXPECT_EQ(lib->open(0, h), FtStatus::DeviceBusy);
    EXPECT_TRUE(chip.kernelDriverAttached(0));
    chip.holdByOtherProgram(false);
    chip.pullOut();
    EXPECT_EQ(lib->open(0, h), FtStatus::DeviceNotFound);
    EXPECT_EQ(h, 0u);
}

TEST_F(StandInTest, PulledOutInTheMiddleOfAReadAndShortWrites) {
    usbemu::Chip& chip = *addUnitChip(ChipKind::FT232R).usb;
    const FtHandle h = adapters->OpenAdapter(3166202780u, 2400);
    ASSERT_NE(h, 0u);
    EXPECT_DOUBLE_EQ(chip.lineBaud(), 2400.0);

    chip.shortenBulkWrites(true);
    const std::uint8_t frame[3] = {0xF0, 0xFF, 0xEF};
    EXPECT_EQ(adapters->WriteBytes(h, frame, 3), -2);
    chip.shortenBulkWrites(false);
    EXPECT_EQ(adapters->WriteBytes(h, frame, 3), 0);

    // The read waits through empty packets, then the chip is gone.
    chip.pullOutAtTransfer(5);
    std::uint8_t buffer[8];
    EXPECT_EQ(adapters->ReadBytes(h, buffer, 8), -1);
    EXPECT_EQ(adapters->CloseAdapter(h), FtStatus::Ok);
}

TEST_F(StandInTest, BulkInFramesPacketsWithTheModemStatus) {
    usbemu::ChipSetup setup;
    setup.line.withUnit = false;
    usbemu::Chip& chip = emulator.addChip(setup);
    libusb_device_handle* h = nullptr;
    ASSERT_EQ(libusb_open(listFirst(), &h), 0);
    libusb_free_device_list(devices, 1);
    ASSERT_EQ(libusb_detach_kernel_driver(h, 0), 0);
    ASSERT_EQ(libusb_claim_interface(h, 0), 0);
    // 3 MBaud: the echo of 70 bytes is back at once.
    ASSERT_EQ(libusb_control_transfer(h, 0x40, 0x03, 0x0000, 0, nullptr, 0, 100), 0);
    EXPECT_DOUBLE_EQ(chip.lineBaud(), 3'000'000.0);
    Bytes out(70);
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<std::uint8_t>(i);
    int moved = 0;
    ASSERT_EQ(libusb_bulk_transfer(h, 0x02, out.data(), 70, &moved, 100), 0);
    EXPECT_EQ(moved, 70);
    Bytes in(4096);
    ASSERT_EQ(libusb_bulk_transfer(h, 0x81, in.data(), 4096, &moved, 100), 0);
    ASSERT_EQ(moved, 64 + 2 + 8);
    EXPECT_EQ(Bytes(in.begin(), in.begin() + 2), (Bytes{0x01, 0x60}));
    EXPECT_EQ(Bytes(in.begin() + 2, in.begin() + 64), Bytes(out.begin(), out.begin() + 62));
    EXPECT_EQ(Bytes(in.begin() + 64, in.begin() + 66), (Bytes{0x01, 0x60}));
    EXPECT_EQ(Bytes(in.begin() + 66, in.begin() + 74), Bytes(out.begin() + 62, out.end()));
    // Nothing pending: the status bytes alone, once the latency timer ran out.
    ASSERT_EQ(libusb_bulk_transfer(h, 0x81, in.data(), 4096, &moved, 100), 0);
    EXPECT_EQ(moved, 2);

    // Purge: 1 empties what goes to the line, 2 what waits for the host.
    // Each time after the echo is back (a few microseconds at this rate).
    ASSERT_EQ(libusb_bulk_transfer(h, 0x02, out.data(), 5, &moved, 100), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(libusb_control_transfer(h, 0x40, 0x00, 1, 0, nullptr, 0, 100), 0);
    ASSERT_EQ(libusb_bulk_transfer(h, 0x81, in.data(), 4096, &moved, 100), 0);
    EXPECT_EQ(moved, 7) << "the received echo survives a purge towards the line";
    ASSERT_EQ(libusb_bulk_transfer(h, 0x02, out.data(), 5, &moved, 100), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(libusb_control_transfer(h, 0x40, 0x00, 2, 0, nullptr, 0, 100), 0);
    ASSERT_EQ(libusb_bulk_transfer(h, 0x81, in.data(), 4096, &moved, 100), 0);
    EXPECT_EQ(moved, 2);

    ASSERT_EQ(libusb_release_interface(h, 0), 0);
    libusb_close(h);
    libusb_exit(ctx);
}

TEST_F(StandInTest, AWrongRateOrFormatMeansNoAnswer) {
    usbemu::Chip& chip = *addUnitChip(ChipKind::FT232R, 0x1234, 0x5678, 0x0C).usb;
    ftdi_context* ftdi = ftdi_new();
    ASSERT_EQ(ftdi_usb_open(ftdi, 0x0403, 0x6001), 0);
    ASSERT_EQ(ftdi_set_latency_timer(ftdi, 2), 0);
    auto identify = [&] {
        ftdi_tciflush(ftdi);
        const unsigned char frame[3] = {0xF0, 0xFF, 0xEF};
        EXPECT_EQ(ftdi_write_data(ftdi, frame, 3), 3);
        unsigned char in[16];
        int got = 0;
        for (int i = 0; i < 100 && got < 8; ++i) {
            const int r = ftdi_read_data(ftdi, in + got, 16 - got);
            if (r < 0) return -1;
            got += r;
        }
        return got;
    };
    // libftdi takes CBUS bit-bang for a bit-bang mode and sends four times the rate.
    ASSERT_EQ(ftdi_set_bitmode(ftdi, 0xFC, 0x20), 0);
    ASSERT_EQ(ftdi_set_baudrate(ftdi, 2400), 0);
    EXPECT_DOUBLE_EQ(chip.lineBaud(), 9600.0);
    EXPECT_EQ(identify(), 3) << "the echo, and no answer";
    ftdi->bitbang_enabled = 0;
    ASSERT_EQ(ftdi_set_baudrate(ftdi, 2400), 0);
    ASSERT_EQ(ftdi_set_line_property(ftdi, BITS_8, STOP_BIT_1, EVEN), 0);
    EXPECT_FALSE(chip.lineIs8N1());
    EXPECT_EQ(identify(), 3);
    ASSERT_EQ(ftdi_set_line_property(ftdi, BITS_8, STOP_BIT_1, NONE), 0);
    EXPECT_EQ(identify(), 8) << "echo and the 5-byte identity";
    ftdi_usb_close(ftdi);
    ftdi_free(ftdi);
}

}  // namespace
}  // namespace ombrel::testing
