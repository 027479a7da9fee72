#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <vector>

#include "dongle/AdapterLayer.h"
#include "dongle/PortId.h"
#include "dongle/UnitCommands.h"
#include "sim/SimAdapterLibrary.h"
#include "sim/VirtualClock.h"
#include "support/FakePlatform.h"

namespace ombrel {
namespace {

using namespace std::chrono_literals;
using sim::AnswerFault;
using sim::SimAdapterConfig;
using sim::WireByte;

class AdapterLayerTest : public ::testing::Test {
protected:
    sim::VirtualClock clock;
    sim::SimAdapterLibrary lib{clock};
    AdapterLayer layer{lib, clock};

    static SimAdapterConfig adapterWithWords(std::uint16_t w43, std::uint16_t w44) {
        SimAdapterConfig c;
        c.eepromWord43 = w43;
        c.eepromWord44 = w44;
        return c;
    }
    std::vector<std::uint8_t> readAll(FtHandle h, int n) {
        std::vector<std::uint8_t> buf(static_cast<std::size_t>(n));
        const int got = layer.ReadBytes(h, buf.data(), n);
        buf.resize(static_cast<std::size_t>(got < 0 ? 0 : got));
        return buf;
    }
};

// Worked by hand from the published algorithm. The last two put every source bit alone
// into a byte (01 02 04 08, then 10 20 40 80), so a bit sent to the wrong place shows.
TEST(PortIdTest, WorkedValues) {
    struct Case {
        std::uint16_t w43, w44;
        std::uint32_t id;
    };
    const Case cases[] = {
        {0x1234, 0x5678, 0xBCB86B9Cu},  // 3166202780
        {0x0000, 0x0000, 2784032721u},  // 0xA5F0F7D1
        {0x38CB, 0x6032, 1130934213u},  // 0x4368AFC5
        {0x0201, 0x0804, 0xA7B0F651u},  // shuffled 02 40 01 80
        {0x2010, 0x8040, 0xADE0F3F1u},  // shuffled 08 10 04 20
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PortIdFromEepromWords(c.w43, c.w44), c.id) << std::hex << c.w43 << " " << c.w44;
    }
}

TEST_F(AdapterLayerTest, OtherChipBeforeTheAdapterIsSkippedAndOpenFindsTheAdapter) {
    lib.addOtherChip(FtDeviceType::FT2232H);
    lib.addAdapter(adapterWithWords(0x1234, 0x5678));
    SimAdapterConfig x = adapterWithWords(0, 0);
    x.type = FtDeviceType::FTX;
    x.usbProduct = 0x6015;
    lib.addAdapter(x);

    const auto list = layer.ListAdapters(50);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].portId, 0xBCB86B9Cu);
    EXPECT_EQ(list[0].deviceIndex, 1u);
    EXPECT_EQ(list[1].portId, 2784032721u);
    EXPECT_EQ(lib.adapter(0).openCount(), 0) << "a skipped chip is never opened";
    EXPECT_EQ(lib.openHandles(), 0u) << "listing closes what it opened";

    const FtHandle h = layer.OpenAdapter(0xBCB86B9Cu, 2400);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(lib.adapterOf(h), &lib.adapter(1));
    EXPECT_EQ(lib.adapter(1).baud(), 2400u);
    EXPECT_EQ(lib.adapter(1).readTimeoutMs(), 1500u);
}

TEST_F(AdapterLayerTest, ListStopsAtItsLimitAndOpenSeesOnlyTheFirstTwenty) {
    for (std::uint16_t i = 0; i < 21; ++i) lib.addAdapter(adapterWithWords(i, 0x100));
    EXPECT_EQ(layer.ListAdapters(50).size(), 21u);
    EXPECT_EQ(layer.ListAdapters(5).size(), 5u);
    const FtHandle twentieth = layer.OpenAdapter(PortIdFromEepromWords(19, 0x100), 2400);
    EXPECT_NE(twentieth, 0u);
    // An open adapter cannot be opened again, so the listing would skip it.
    layer.CloseAdapter(twentieth);
    EXPECT_EQ(layer.OpenAdapter(PortIdFromEepromWords(20, 0x100), 2400), 0u);
    EXPECT_EQ(layer.lastOpenStatus(), FtStatus::DeviceNotFound);
}

TEST_F(AdapterLayerTest, WriteResults) {
    lib.addAdapter();
    const FtHandle h = layer.OpenAdapter(PortIdFromEepromWords(0x1234, 0x5678), 2400);
    ASSERT_NE(h, 0u);
    const std::uint8_t frame[3] = {0x02, 0xFF, 0x01};
    EXPECT_EQ(layer.WriteBytes(h, frame, 3), 0);
    lib.adapter(0).limitNextWrite(2);
    EXPECT_EQ(layer.WriteBytes(h, frame, 3), -2);
    lib.adapter(0).unplug();
    EXPECT_EQ(layer.WriteBytes(h, frame, 3), -2) << "no count reported counts as 0 written";
    EXPECT_EQ(layer.WriteBytes(h, frame, 0), -1);
}

TEST_F(AdapterLayerTest, ShortAnswerReturnsWhatArrivedAfterTheTimeout) {
    lib.addAdapter();
    const FtHandle h = layer.OpenAdapter(PortIdFromEepromWords(0x1234, 0x5678), 2400);
    lib.adapter(0).unit()->powerOn(true);
    lib.adapter(0).queueAnswerFaults({AnswerFault::Kind::Short, 3});
    const std::uint8_t hello[3] = {0xF0, 0xFF, 0xEF};
    ASSERT_EQ(layer.WriteBytes(h, hello, 3), 0);
    EXPECT_EQ(readAll(h, 3), std::vector<std::uint8_t>({0xF0, 0xFF, 0xEF}));
    const auto start = clock.now();
    EXPECT_EQ(readAll(h, 5).size(), 3u);
    EXPECT_EQ(clock.now() - start, 1500ms);
    lib.adapter(0).unplug();
    std::uint8_t b;
    EXPECT_EQ(layer.ReadBytes(h, &b, 1), -1);
}

TEST_F(AdapterLayerTest, SetCbusPinsChangesOnlyTheFlaggedPins) {
    SimAdapterConfig c;
    c.initialCbusLevels = 0x07;
    lib.addAdapter(c);
    const FtHandle h = layer.OpenAdapter(PortIdFromEepromWords(0x1234, 0x5678), 2400);
    struct Case {
        unsigned flags;
        std::uint8_t levels;
    };
    for (const Case& k : {Case{0x88, 0x0F}, Case{0x40, 0x0B}, Case{0x44, 0x0F}, Case{0x80, 0x07},
                          Case{0x100 | 0x80, 0x07}}) {
        ASSERT_EQ(layer.SetCbusPins(h, 0x0F, k.flags), 0);
        const auto& last = lib.adapter(0).pinChanges().back();
        EXPECT_EQ(last.levels, k.levels) << std::hex << k.flags;
        EXPECT_EQ(last.mask, 0xF0 | k.levels) << std::hex << k.flags;
    }
    lib.adapter(0).unplug();
    EXPECT_EQ(layer.SetCbusPins(h, 0x0F, 0x88), -1);
}

// Whether a chip's pin read holds the CBUS levels before CBUS bit-bang is switched on is
// left open by FTDI's documents: the first change after power-up then keeps the pins that
// are not flagged at the levels read, CBUS levels or the chip's idle data bus (0xFF). From
// the first change on, the read is the CBUS levels.
TEST_F(AdapterLayerTest, FirstPinChangeKeepsWhatTheReadSays) {
    struct Case {
        std::optional<std::uint8_t> readBeforeBitbang;
        std::uint8_t firstMask, secondMask;  // for flags 0x80, then 0x40
    };
    const Case cases[] = {{std::nullopt, 0xF4, 0xF0}, {0xFF, 0xF7, 0xF3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.readBeforeBitbang.value_or(0));
        sim::SimAdapterLibrary library{clock};
        SimAdapterConfig config;  // CBUS2 high, the others low: the unit powered
        config.pinReadBeforeCbusBitbang = c.readBeforeBitbang;
        sim::SimAdapter& adapter = library.addAdapter(config);
        AdapterLayer adapters{library, clock};
        const FtHandle h = adapters.OpenAdapter(0xBCB86B9Cu, 2400);
        ASSERT_NE(h, 0u);
        adapters.SetCbusPins(h, 0x0F, 0x80);
        adapters.SetCbusPins(h, 0x0F, 0x40);
        ASSERT_EQ(adapter.pinChanges().size(), 2u);
        EXPECT_EQ(adapter.pinChanges()[0].mask, c.firstMask);
        EXPECT_EQ(adapter.pinChanges()[1].mask, c.secondMask);
        EXPECT_EQ(adapter.unit()->mode(), sim::SimUnit::Mode::Off);
        // Closing and opening again keeps the chip in CBUS bit-bang; it reads its levels.
        adapters.CloseAdapter(h);
        const FtHandle again = adapters.OpenAdapter(0xBCB86B9Cu, 2400);
        adapters.SetCbusPins(again, 0x0F, 0x44);
        EXPECT_EQ(adapter.pinChanges().back().mask, c.secondMask | 0x04);
    }
}

TEST_F(AdapterLayerTest, PowerCycleIntoCommunicationModeThenHandshake) {
    lib.addAdapter();
    lib.adapter(0).unit()->identity.requiredManagerVersion = 0;
    const FtHandle h = layer.OpenAdapter(PortIdFromEepromWords(0x1234, 0x5678), 2400);
    ASSERT_NE(h, 0u);
    testing::FakePlatform platform{clock};
    PowerUpInCommunicationMode(layer, platform, h);
    // From CBUS2 high and CBUS3 low: CBUS3 low, CBUS2 low, 500 ms, CBUS3 high, CBUS2 high,
    // 250 ms, CBUS3 low; all four pins outputs every time.
    const auto& pins = lib.adapter(0).pinChanges();
    ASSERT_EQ(pins.size(), 5u);
    const std::uint8_t masks[] = {0xF4, 0xF0, 0xF8, 0xFC, 0xF4};
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(pins[i].mask, masks[i]) << i;
    EXPECT_EQ(pins[2].time - pins[1].time, 500ms);
    EXPECT_EQ(pins[4].time - pins[3].time, 250ms);
    EXPECT_EQ(lib.adapter(0).unit()->mode(), sim::SimUnit::Mode::Communication);
    lib.adapter(0).clearTranscript();

    const std::uint8_t hello[3] = {0xF0, 0xFF, 0xEF};
    const auto sent = clock.now();
    ASSERT_EQ(layer.WriteBytes(h, hello, 3), 0);
    EXPECT_EQ(readAll(h, 3), std::vector<std::uint8_t>({0xF0, 0xFF, 0xEF}));
    EXPECT_EQ(readAll(h, 5), std::vector<std::uint8_t>({0x35, 0x13, 0x89, 0x00, 0xD1}));

    // Eight bytes on the line, each 10 bit times at 2400 baud.
    const auto& wire = lib.adapter(0).transcript();
    ASSERT_EQ(wire.size(), 8u);
    EXPECT_EQ(wire[2].from, WireByte::From::Host);
    EXPECT_EQ(wire[3].from, WireByte::From::Unit);
    const double lineMs = std::chrono::duration<double, std::milli>(wire[7].time - sent).count();
    EXPECT_NEAR(lineMs, 8 * 10 * 1000.0 / 2400, 0.01);
}

TEST_F(AdapterLayerTest, OperatingModeUnitStaysSilent) {
    lib.addAdapter();
    lib.adapter(0).unit()->powerOn(true);
    const FtHandle h = layer.OpenAdapter(PortIdFromEepromWords(0x1234, 0x5678), 2400);
    testing::FakePlatform platform{clock};
    PowerUpInOperatingMode(layer, platform, h);
    // CBUS3 low, CBUS2 low, 500 ms, CBUS2 high: powered up with CBUS3 low.
    const auto& pins = lib.adapter(0).pinChanges();
    ASSERT_EQ(pins.size(), 3u);
    const std::uint8_t masks[] = {0xF4, 0xF0, 0xF4};
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(pins[i].mask, masks[i]) << i;
    EXPECT_EQ(pins[2].time - pins[1].time, 500ms);
    EXPECT_EQ(lib.adapter(0).unit()->mode(), sim::SimUnit::Mode::Operating);
    const std::uint8_t hello[3] = {0xF0, 0xFF, 0xEF};
    layer.WriteBytes(h, hello, 3);
    EXPECT_EQ(readAll(h, 8).size(), 3u) << "only the echo";
}

TEST_F(AdapterLayerTest, CloseWaitsForTheQueueToDrainButNotForEver) {
    lib.addAdapter();
    const FtHandle h = layer.OpenAdapter(PortIdFromEepromWords(0x1234, 0x5678), 2400);
    const std::uint8_t bytes[24] = {};
    layer.WriteBytes(h, bytes, 24);
    const auto start = clock.now();
    EXPECT_EQ(layer.CloseAdapter(h), FtStatus::Ok);
    EXPECT_GE(clock.now() - start, 100ms + 150ms) << "24 bytes take 100 ms at 2400 baud";
    EXPECT_LT(clock.now() - start, 100ms + 150ms + 20ms);

    const FtHandle stuck = layer.OpenAdapter(PortIdFromEepromWords(0x1234, 0x5678), 2400);
    lib.adapter(0).stickTransmitQueue(true);
    const auto t0 = clock.now();
    EXPECT_EQ(layer.CloseAdapter(stuck), FtStatus::Ok);
    EXPECT_LE(clock.now() - t0, std::chrono::milliseconds(AdapterLayer::kDrainLimitMs + 200));
    EXPECT_EQ(lib.openHandles(), 0u);
}

TEST_F(AdapterLayerTest, PulledOutAdapterVanishesAndComesBack) {
    lib.addAdapter();
    const std::uint32_t id = PortIdFromEepromWords(0x1234, 0x5678);
    FtHandle h = layer.OpenAdapter(id, 2400);
    lib.adapter(0).unplug();
    EXPECT_TRUE(layer.ListAdapters(50).empty());
    EXPECT_EQ(layer.OpenAdapter(id, 2400), 0u);
    layer.CloseAdapter(h);
    lib.adapter(0).plug();
    h = layer.OpenAdapter(id, 2400);
    EXPECT_NE(h, 0u);
}

}  // namespace
}  // namespace ombrel
