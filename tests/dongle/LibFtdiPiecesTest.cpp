#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <vector>

#include "dongle/ChipType.h"
#include "dongle/DeadlineRead.h"
#include "sim/VirtualClock.h"

namespace ombrel {
namespace {

using namespace std::chrono_literals;

TEST(ChipTypeTest, ProductIdDecidesTheType) {
    struct Case {
        std::uint16_t vendor, product, bcd;
        FtDeviceType type;
    };
    const Case cases[] = {
        {0x0403, 0x6001, 0x0600, FtDeviceType::FT232R},
        {0x0403, 0x6015, 0x1000, FtDeviceType::FTX},
        {0x0403, 0x6015, 0x0600, FtDeviceType::FTX},  // the product ID wins over bcdDevice
        {0x0403, 0x6001, 0x0400, FtDeviceType::BM},
        {0x0403, 0x6001, 0x0200, FtDeviceType::AM},
        {0x0403, 0x6010, 0x0700, FtDeviceType::FT2232H},
        {0x0403, 0x6010, 0x0500, FtDeviceType::FT2232C},
        {0x0403, 0x6010, 0x0600, FtDeviceType::FT2232C},  // not an FT232R despite 0x600
        {0x0403, 0x6011, 0x0800, FtDeviceType::FT4232H},
        {0x0403, 0x6014, 0x0900, FtDeviceType::FT232H},
        {0x0403, 0x1234, 0x0600, FtDeviceType::Unknown},
        {0x1234, 0x6001, 0x0600, FtDeviceType::Unknown},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChipTypeFromDescriptor(c.vendor, c.product, c.bcd), c.type)
            << std::hex << c.vendor << ":" << c.product << " bcd " << c.bcd;
    }
}

// A device that delivers its bytes in chunks at given virtual times, like libftdi's read
// that returns at once with what the chip has sent so far.
struct ScriptedChip {
    sim::VirtualClock& clock;
    std::deque<std::pair<Clock::Duration, std::vector<std::uint8_t>>> chunks;
    Clock::Duration failAt = Clock::Duration::max();
    int calls = 0;

    int operator()(std::uint8_t* buf, int max) {
        ++calls;
        if (clock.now() >= failAt) return -1;
        int n = 0;
        while (!chunks.empty() && chunks.front().first <= clock.now() && n < max) {
            auto& bytes = chunks.front().second;
            while (!bytes.empty() && n < max) {
                buf[n++] = bytes.front();
                bytes.erase(bytes.begin());
            }
            if (bytes.empty()) chunks.pop_front();
        }
        return n;
    }
};

TEST(DeadlineReadTest, CollectsChunksUntilCountOrDeadline) {
    sim::VirtualClock clock;
    ScriptedChip chip{clock, {{5ms, {1, 2}}, {40ms, {3}}, {2000ms, {4, 5}}}};
    std::uint8_t buf[8] = {};
    auto reader = [&chip](std::uint8_t* b, int m) { return chip(b, m); };

    EXPECT_EQ(ReadWithDeadline(reader, clock, buf, 3, 1500), 3);
    EXPECT_EQ(buf[2], 3);
    EXPECT_GE(clock.now(), 40ms);
    EXPECT_LT(clock.now(), 45ms);

    const auto start = clock.now();
    EXPECT_EQ(ReadWithDeadline(reader, clock, buf, 5, 1500), 0);
    EXPECT_GE(clock.now() - start, 1500ms);
    EXPECT_LT(clock.now() - start, 1502ms);
    EXPECT_LT(chip.calls, 2000) << "waits between empty reads instead of spinning";
}

TEST(DeadlineReadTest, ChunkLargerThanAskedIsCutAndErrorsAreReported) {
    sim::VirtualClock clock;
    ScriptedChip chip{clock, {{0ms, {9, 8, 7}}}};
    chip.failAt = 10ms;
    std::uint8_t buf[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    // A backend that fills what it was asked for but reports three bytes more.
    auto overstating = [&chip](std::uint8_t* b, int m) {
        const int r = chip(b, m);
        return r > 0 ? r + 3 : r;
    };
    EXPECT_EQ(ReadWithDeadline(overstating, clock, buf, 2, 1500), 2);
    EXPECT_EQ(buf[0], 9);
    EXPECT_EQ(buf[1], 8);
    EXPECT_EQ(buf[2], 0xEE) << "nothing beyond the two asked for";
    auto failing = [&chip](std::uint8_t* b, int m) { return chip(b, m); };
    EXPECT_EQ(ReadWithDeadline(failing, clock, buf, 2, 1500), -1);
}

}  // namespace
}  // namespace ombrel
