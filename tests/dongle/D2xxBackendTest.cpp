// The D2XX backend over the emulated D2XX library (OMBREL_D2XX_LIBRARY), in real time: what it
// passes to each D2XX function and what it makes of the answers, and D2XX's rules kept.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "dongle/AdapterLayer.h"
#include "dongle/D2xxBackend.h"
#include "support/D2xxEmulation.h"

namespace ombrel {
namespace {

using d2xxemu::ChipKind;
using Bytes = std::vector<std::uint8_t>;

class D2xxBackendTest : public ::testing::Test {
protected:
    d2xxemu::Emulator* emulator = testing::D2xxEmulation();
    D2xxBackend lib{testing::D2xxEmulationPath()};
    SteadyClock clock;
    AdapterLayer adapters{lib, clock};
    bool expectBrokenRules = false;

    void SetUp() override {
        ASSERT_NE(emulator, nullptr) << "no emulated D2XX library at OMBREL_D2XX_LIBRARY";
        ASSERT_TRUE(lib.available()) << lib.problem();
        emulator->removeAllChips();
        emulator->clearBrokenRules();
        emulator->onRuleBroken([](const std::string&) {});
    }
    void TearDown() override {
        if (!emulator) return;
        EXPECT_EQ(emulator->openHandles(), 0) << "a handle was left open";
        if (!expectBrokenRules) {
            for (const std::string& rule : emulator->brokenRules()) ADD_FAILURE() << rule;
        }
    }

    d2xxemu::Chip& addUnitChip(ChipKind kind, std::uint16_t word43 = 0x1234,
                               std::uint16_t word44 = 0x5678) {
        d2xxemu::ChipSetup setup;
        setup.kind = kind;
        setup.line.eepromWord43 = word43;
        setup.line.eepromWord44 = word44;
        d2xxemu::Chip& chip = emulator->addChip(setup);
        chip.line().unit()->identity = {0x35, 5001, 0x00};
        return chip;
    }
    d2xxemu::Chip& addDualChannelChip() {
        d2xxemu::ChipSetup setup;
        setup.kind = ChipKind::FT2232H;
        setup.serial = "DUAL01";
        setup.line.withUnit = false;
        return emulator->addChip(setup);
    }
    // A handle on the first listed device, opened directly.
    FtHandle openFirst() {
        unsigned count = 0;
        EXPECT_EQ(lib.createDeviceInfoList(count), FtStatus::Ok);
        FtHandle h = 0;
        EXPECT_EQ(lib.open(0, h), FtStatus::Ok);
        return h;
    }
    std::vector<std::string> rulesBroken() const { return emulator->brokenRules(); }
};

TEST_F(D2xxBackendTest, DetailsGiveTypeAndLocationAndTheLayerSkipsBothChannelsOfADualChip) {
    d2xxemu::Chip& dual = addDualChannelChip();
    addUnitChip(ChipKind::FT232R, 0x1234, 0x5678);
    addUnitChip(ChipKind::FTX, 0x38CB, 0x6032);

    unsigned count = 0;
    ASSERT_EQ(lib.createDeviceInfoList(count), FtStatus::Ok);
    ASSERT_EQ(count, 4u) << "the dual-channel chip is listed once per channel";
    struct Expected {
        FtDeviceType type;
        std::uint32_t usbId;
        const char* serial;
        const char* location;
    };
    const Expected expected[] = {
        {FtDeviceType::FT2232H, 0x04036010, "DUAL01A", "0x1020"},
        {FtDeviceType::FT2232H, 0x04036010, "DUAL01B", "0x1021"},
        {FtDeviceType::FT232R, 0x04036001, "OMB00001", "0x1030"},
        {FtDeviceType::FTX, 0x04036015, "OMB00001", "0x1040"},
    };
    for (unsigned i = 0; i < count; ++i) {
        FtDeviceInfo info;
        ASSERT_EQ(lib.getDeviceInfoDetail(i, info), FtStatus::Ok) << i;
        EXPECT_EQ(info.type, expected[i].type) << i;
        EXPECT_EQ(info.usbId, expected[i].usbId) << i;
        EXPECT_EQ(info.serial, expected[i].serial) << i;
        EXPECT_EQ(info.location, expected[i].location) << i;
    }
    FtDeviceInfo beyond;
    EXPECT_EQ(lib.getDeviceInfoDetail(4, beyond), FtStatus::DeviceNotFound);

    const std::vector<AdapterEntry> found = adapters.ListAdapters(50);
    ASSERT_EQ(found.size(), 2u);
    // Port IDs worked by hand from the EEPROM words.
    EXPECT_EQ(found[0].portId, 3166202780u);
    EXPECT_EQ(found[0].deviceIndex, 2u);
    EXPECT_EQ(found[1].portId, 1130934213u);
    EXPECT_EQ(found[1].deviceIndex, 3u);
    EXPECT_EQ(dual.line().openCount(), 0) << "the dual-channel chip was never opened";
}

TEST_F(D2xxBackendTest, OpenSetsTheUnitsLineAndTheUnitAnswersThroughIt) {
    d2xxemu::Chip& chip = addUnitChip(ChipKind::FT232R);
    const FtHandle h = adapters.OpenAdapter(3166202780u, 2400);
    ASSERT_NE(h, 0u);
    EXPECT_TRUE(chip.isOpen());
    EXPECT_EQ(chip.baud(), 2400u);
    EXPECT_TRUE(chip.lineIs8N1());
    EXPECT_TRUE(chip.flowControlOff());
    EXPECT_EQ(chip.line().readTimeoutMs(), 1500u);

    // CBUS3 high with CBUS2 kept high from the power-on levels 0x04: all four pins outputs.
    EXPECT_EQ(adapters.SetCbusPins(h, 0x0F, 0x88), 0);
    EXPECT_EQ(chip.bitMode(), 0x20);
    ASSERT_FALSE(chip.line().pinChanges().empty());
    EXPECT_EQ(chip.line().pinChanges().back().mask, 0xFC);

    chip.line().unit()->setMode(sim::SimUnit::Mode::Communication);
    const Bytes frame{0xF0, 0xFF, 0xEF};
    EXPECT_EQ(adapters.WriteBytes(h, frame.data(), 3), 0);
    Bytes got(8);
    ASSERT_EQ(adapters.ReadBytes(h, got.data(), 8), 8);
    EXPECT_EQ(got, (Bytes{0xF0, 0xFF, 0xEF, 0x35, 0x13, 0x89, 0x00, 0xD1}));

    chip.line().limitNextWrite(2);
    EXPECT_EQ(adapters.WriteBytes(h, frame.data(), 3), -2);
    EXPECT_EQ(adapters.Purge(h, kPurgeRx | kPurgeTx), FtStatus::Ok);

    EXPECT_EQ(adapters.CloseAdapter(h), FtStatus::Ok);
    EXPECT_FALSE(chip.isOpen());
}

TEST_F(D2xxBackendTest, AReadReturnsWithWhatCameWhenItsTimeOutRunsOut) {
    addUnitChip(ChipKind::FTX);
    const FtHandle h = openFirst();
    ASSERT_EQ(lib.setTimeouts(h, 120, 0), FtStatus::Ok);
    std::uint8_t buffer[5];
    unsigned got = 99;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(lib.read(h, buffer, 5, got), FtStatus::Ok);
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(got, 0u);
    EXPECT_GE(took, std::chrono::milliseconds(110));
    EXPECT_LT(took, std::chrono::milliseconds(1000));
    EXPECT_EQ(lib.close(h), FtStatus::Ok);
}

TEST_F(D2xxBackendTest, AnOpenD2xxRefusesIsReportedAsHeldByAnotherProgram) {
    d2xxemu::Chip& chip = addUnitChip(ChipKind::FT232R);
    unsigned count = 0;
    ASSERT_EQ(lib.createDeviceInfoList(count), FtStatus::Ok);
    FtHandle h = 0;

    chip.refuseOpen(true);
    EXPECT_EQ(lib.open(0, h), FtStatus::DeviceBusy);
    EXPECT_EQ(h, 0u);
    std::vector<RefusedAdapter> refused;
    EXPECT_TRUE(adapters.ListAdapters(50, &refused).empty());
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].status, FtStatus::DeviceBusy);
    EXPECT_EQ(refused[0].location, "0x1020");

    // The same device a second time, as D2XX has it: one handle per device.
    chip.refuseOpen(false);
    ASSERT_EQ(lib.createDeviceInfoList(count), FtStatus::Ok);
    ASSERT_EQ(lib.open(0, h), FtStatus::Ok);
    FtHandle second = 0;
    EXPECT_EQ(lib.open(0, second), FtStatus::DeviceBusy);
    EXPECT_EQ(lib.open(7, second), FtStatus::DeviceNotFound);
    EXPECT_EQ(lib.close(h), FtStatus::Ok);
}

TEST_F(D2xxBackendTest, APulledOutAdapterFailsItsReads) {
    d2xxemu::Chip& chip = addUnitChip(ChipKind::FT232R);
    const FtHandle h = adapters.OpenAdapter(3166202780u, 2400);
    ASSERT_NE(h, 0u);
    chip.line().pullOut();
    std::uint8_t byte = 0;
    EXPECT_EQ(adapters.ReadBytes(h, &byte, 1), -1);
    EXPECT_EQ(adapters.SetCbusPins(h, 0x0F, 0x44), -1);
    EXPECT_EQ(lib.close(h), FtStatus::Ok) << "the dead handle is still let go";
    EXPECT_TRUE(adapters.ListAdapters(50).empty());
}

TEST_F(D2xxBackendTest, TheEmulationReportsBrokenD2xxRules) {
    expectBrokenRules = true;
    addDualChannelChip();
    addUnitChip(ChipKind::FT232R);
    unsigned count = 0;
    ASSERT_EQ(lib.createDeviceInfoList(count), FtStatus::Ok);

    // A read before any time-out was set: D2XX would wait for ever.
    FtHandle unit = 0;
    ASSERT_EQ(lib.open(2, unit), FtStatus::Ok);
    std::uint8_t byte = 0;
    unsigned got = 0;
    lib.read(unit, &byte, 1, got);
    ASSERT_EQ(rulesBroken().size(), 1u);
    EXPECT_NE(rulesBroken()[0].find("no read time-out"), std::string::npos) << rulesBroken()[0];

    // CBUS bit-bang on a chip without CBUS pins.
    FtHandle dual = 0;
    ASSERT_EQ(lib.open(0, dual), FtStatus::Ok);
    EXPECT_NE(lib.setBitMode(dual, 0xF4, kBitModeCbus), FtStatus::Ok);
    ASSERT_EQ(rulesBroken().size(), 2u);
    EXPECT_NE(rulesBroken()[1].find("without CBUS pins"), std::string::npos) << rulesBroken()[1];

    // A handle used after it was closed.
    EXPECT_EQ(lib.close(dual), FtStatus::Ok);
    EXPECT_EQ(lib.close(unit), FtStatus::Ok);
    std::uint8_t pins = 0;
    EXPECT_EQ(lib.getBitMode(unit, pins), FtStatus::InvalidHandle);
    ASSERT_EQ(rulesBroken().size(), 3u);
    EXPECT_NE(rulesBroken()[2].find("after FT_Close"), std::string::npos) << rulesBroken()[2];
}

TEST(D2xxStatusTest, StatusValuesAsTheLibraryDefinesThem) {
    const std::pair<d2xx::FT_STATUS, FtStatus> cases[] = {
        {0, FtStatus::Ok},
        {1, FtStatus::InvalidHandle},
        {2, FtStatus::DeviceNotFound},
        {3, FtStatus::DeviceNotOpened},
        {4, FtStatus::IoError},
        {5, FtStatus::InsufficientResources},
        {6, FtStatus::InvalidParameter},
        {7, FtStatus::InvalidBaudRate},
        {10, FtStatus::OtherError},  // failed to write device: nothing of ours names it
        {11, FtStatus::EepromReadFailed},
        {16, FtStatus::InvalidArgs},
        {17, FtStatus::NotSupported},
        {18, FtStatus::OtherError},
        {19, FtStatus::OtherError},
        {1000, FtStatus::OtherError},
    };
    for (const auto& [d2xxStatus, ours] : cases)
        EXPECT_EQ(FtStatusFromD2xx(d2xxStatus), ours) << d2xxStatus;
}

// A library every system has, which is not D2XX.
#ifdef _WIN32
constexpr const char* kNotD2xx = "kernel32.dll";
#else
constexpr const char* kNotD2xx = "libm.so.6";
#endif

TEST(D2xxLibraryTest, WithoutTheLibraryOrWithOneLackingAFunctionNothingIsFound) {
    // Not there at all; a library that is there but is not D2XX.
    for (const char* path : {"/nonexistent/libftd2xx.so", kNotD2xx}) {
        D2xxBackend lib(path);
        EXPECT_FALSE(lib.available()) << path;
        EXPECT_FALSE(lib.problem().empty()) << path;
        SteadyClock clock;
        AdapterLayer adapters(lib, clock);
        EXPECT_TRUE(adapters.ListAdapters(50).empty()) << path;
        EXPECT_EQ(adapters.OpenAdapter(3166202780u, 2400), 0u) << path;
    }
    D2xxBackend lacking(kNotD2xx);
    EXPECT_NE(lacking.problem().find("FT_CreateDeviceInfoList"), std::string::npos)
        << lacking.problem();
}

}  // namespace
}  // namespace ombrel
