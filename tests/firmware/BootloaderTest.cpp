#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dongle/AdapterLayer.h"
#include "dongle/Log.h"
#include "firmware/Bootloader.h"
#include "firmware/UpdateCommand.h"
#include "sim/SimAdapterLibrary.h"
#include "sim/SimBootloader.h"
#include "sim/VirtualClock.h"
#include "support/FakePlatform.h"
#include "support/TempDir.h"

namespace ombrel {
namespace {

using sim::SimBootloader;
using sim::SimUnit;
using testing::FakePlatform;

constexpr const char* kCleared = "<log cleared>";

// Every line the run wrote, with a marker where the log was cleared, and what is left.
struct RecordingLog final : Log {
    std::vector<std::string> history;
    std::vector<std::string> lines;
    void AppendLog(const std::string& line) override {
        history.push_back(line);
        lines.push_back(line);
    }
    void ClearLog() override {
        history.push_back(kCleared);
        lines.clear();
    }
};

std::string Hex(Rgb c) {
    char s[8];
    std::snprintf(s, sizeof s, "%02x%02x%02x", c.red, c.green, c.blue);
    return s;
}

struct RecordingView final : FlashView {
    std::vector<std::string> events;
    void ShowProgress(int maximum, Rgb bar) override {
        events.push_back("show " + std::to_string(maximum) + " " + Hex(bar));
    }
    void SetProgress(int position) override { events.push_back("at " + std::to_string(position)); }
    void SetWarningBackground(Rgb colour) override { events.push_back("warning " + Hex(colour)); }
    void RestoreAdapterColours() override { events.push_back("adapter colours"); }
    void HideProgress(Rgb bar) override { events.push_back("hide " + Hex(bar)); }
};

// The program region of the update, written up to `highest` with a counting pattern.
HexRegion Image(std::uint32_t highest) {
    HexRegion r;
    InitRegion(0x0000, 0x39FF, 0xFFFFFFFF, 0xFF, r);
    for (std::uint32_t a = 0; a <= highest; ++a) r.buffer[a] = static_cast<std::uint8_t>(a * 7 + 3);
    r.lowest = 0;
    r.highest = highest;
    return r;
}

std::string Repeated(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

std::string BlockLabel(int block, int count) {
    return "Block " + std::to_string(block) + " von " + std::to_string(count);
}

// A unit in update mode behind a simulated adapter, its bootloader waiting for the set-up.
class BootloaderTest : public ::testing::Test {
protected:
    sim::VirtualClock clock;
    sim::SimAdapterLibrary lib{clock};
    AdapterLayer adapters{lib, clock};
    FakePlatform platform{clock};
    RecordingLog log;
    RecordingView view;
    sim::SimAdapter& adapter = lib.addAdapter();
    SimUnit& unit = *adapter.unit();
    FtHandle handle = 0;

    void SetUp() override {
        freshBootloader();
        handle = adapters.OpenAdapter(adapters.ListAdapters(1).at(0).portId, 2400);
        ASSERT_NE(handle, 0u);
    }

    // A bootloader that has seen nothing yet, waiting for the set-up.
    SimBootloader& freshBootloader() {
        unit.bootloader = std::make_unique<SimBootloader>();
        unit.setMode(SimUnit::Mode::Update);
        unit.bootloader->enter(unit);
        return *unit.bootloader;
    }

    FlashOutcome run(const HexRegion& image) {
        return FlashImage(FlashTools{{adapters, log}, platform, view}, handle, image);
    }

    std::vector<std::uint8_t> hostBytes() const {
        return adapter.bytesFrom(sim::WireByte::From::Host);
    }
    bool endMarkerSent() const {
        const std::vector<std::uint8_t> b = hostBytes();
        return b.size() >= 2 && b[b.size() - 2] == 0xFF && b.back() == 0xFF;
    }
    // The lines the run wrote from the first trace of `label` on.
    std::vector<std::string> historyFrom(const std::string& label) const {
        auto it = std::find(log.history.begin(), log.history.end(), label);
        return {it, log.history.end()};
    }
};

TEST(BlockFrameTest, BlockCountFollowsTheHighestAddress) {
    struct Case {
        std::uint32_t highest;
        int blocks;
    };
    for (const Case c :
         {Case{0x39FF, 232}, Case{0x1234, 73}, Case{0x0040, 2}, Case{0x003F, 1}, Case{0x0000, 1}}) {
        EXPECT_EQ(BlockCount(Image(c.highest)), c.blocks) << std::hex << c.highest;
    }
}

TEST(BlockFrameTest, FramesOfAnErasedImage) {
    HexRegion erased;
    InitRegion(0x0000, 0x39FF, 0xFFFFFFFF, 0xFF, erased);
    BlockFrame expected{};
    expected.fill(0xFF);
    expected[0] = 0x00;
    expected[1] = 0x00;
    expected[66] = 0xC0;
    EXPECT_EQ(MakeBlockFrame(erased, 0), expected);
    expected[0] = 0x01;
    expected[66] = 0xC1;
    EXPECT_EQ(MakeBlockFrame(erased, 1), expected);
    // The last block of the region still has a high byte of 0.
    EXPECT_EQ(MakeBlockFrame(erased, 231)[1], 0x00);
}

TEST_F(BootloaderTest, SendsEveryBlockUpToTheHighestAddressOnce) {
    struct Case {
        std::uint32_t highest;
        int blocks;
    };
    for (const Case c : {Case{0x39FF, 232}, Case{0x1234, 73}, Case{0x0040, 2}, Case{0x003F, 1}}) {
        SCOPED_TRACE(c.blocks);
        const SimBootloader& bootloader = freshBootloader();
        const std::size_t before = log.history.size();
        const HexRegion image = Image(c.highest);
        ASSERT_EQ(run(image), FlashOutcome::Programmed);

        std::vector<std::string> labels;
        for (std::size_t i = before; i < log.history.size(); ++i)
            if (log.history[i].rfind("Block ", 0) == 0 && log.history[i] != "Block ok")
                labels.push_back(log.history[i]);
        ASSERT_EQ(labels.size(), static_cast<std::size_t>(c.blocks) + 1);  // and the end marker
        for (int b = 0; b < c.blocks; ++b)
            EXPECT_EQ(labels[static_cast<std::size_t>(b)], BlockLabel(b, c.blocks));
        EXPECT_EQ(labels.back(), BlockLabel(c.blocks - 1, c.blocks));

        std::map<int, int> oncePerBlock;
        for (int b = 0; b < c.blocks; ++b) oncePerBlock[b] = 1;
        EXPECT_EQ(bootloader.framesPerBlock(), oncePerBlock);
        // Written as far as the last block reaches, erased above it.
        const std::size_t written = static_cast<std::size_t>(c.blocks) * 64;
        EXPECT_TRUE(std::equal(image.buffer.begin(), image.buffer.begin() + std::ptrdiff_t(written),
                               bootloader.flash().begin()));
    }
}

TEST_F(BootloaderTest, ErasedBlockGoesOnTheWireAsFramed) {
    HexRegion erased;
    InitRegion(0x0000, 0x39FF, 0xFFFFFFFF, 0xFF, erased);
    ASSERT_EQ(run(erased), FlashOutcome::Programmed);
    std::vector<std::uint8_t> expected = {0xB3, 0x00, 0x00};
    expected.insert(expected.end(), 64, 0xFF);
    expected.push_back(0xC0);
    expected.insert(expected.end(), {0xFF, 0xFF});
    EXPECT_EQ(hostBytes(), expected);
}

TEST_F(BootloaderTest, ACompletedRunLeavesOnlyTheResultAndShowsItsProgress) {
    ASSERT_EQ(run(Image(0x00A0)), FlashOutcome::Programmed);  // 3 blocks
    EXPECT_EQ(log.lines,
              std::vector<std::string>{"Programmierung erfolgreich!\nBitte neu verbinden!"});
    EXPECT_EQ(platform.beeps, std::vector<Beep>{Beep::Exclamation});
    EXPECT_EQ(view.events, (std::vector<std::string>{
                               "show 3 ff0000", "at 0", "warning ffff00", "at 1", "warning 00ff00",
                               "at 2", "warning ffff00", "adapter colours", "hide 0000ff"}));
    EXPECT_EQ(platform.processEventsCalls, 3);
    EXPECT_EQ(unit.mode(), SimUnit::Mode::Operating);
    EXPECT_EQ(unit.bootloader->endMarkers(), 1);
}

TEST_F(BootloaderTest, FaultyBlockIsSentAgainAndTheRunEndsAsFailed) {
    SimBootloader& bootloader = *unit.bootloader;
    bootloader.scriptBlockAnswer(1, 0xFF);
    // Block 0 all 0x11, block 1 only 0x5A at its first address and erased after it.
    HexRegion image;
    InitRegion(0x0000, 0x39FF, 0xFFFFFFFF, 0xFF, image);
    std::fill_n(image.buffer.begin(), 64, 0x11);
    image.buffer[0x40] = 0x5A;
    image.lowest = 0;
    image.highest = 0x40;
    ASSERT_EQ(run(image), FlashOutcome::Failed);
    // Number low and high byte, the 64 bytes, their sum: 64 * 0x11 = 0x440, and
    // 0x01 + 0x5A + 63 * 0xFF = 0x3F1C.
    const std::string frame0 = "00 00 " + Repeated("11 ", 64) + "40";
    const std::string frame1 = "01 00 5a " + Repeated("ff ", 63) + "1c";
    const std::string wait = "Warte auf Blockprogrammierung:";
    EXPECT_EQ(log.history, (std::vector<std::string>{"Verbindungsaufbau",
                                                     "b3",
                                                     "Antwort",
                                                     "b3 c4",
                                                     "Block 0 von 2",
                                                     frame0,
                                                     wait,
                                                     "00",
                                                     "Block ok",
                                                     "Block 1 von 2",
                                                     frame1,
                                                     wait,
                                                     "ff",
                                                     "Block fehlerhaft!",
                                                     "Block 1 von 2",
                                                     frame1,
                                                     wait,
                                                     "00",
                                                     "Block ok",
                                                     "Block 1 von 2",
                                                     "ff ff",
                                                     kCleared,
                                                     "Programmierung fehlgeschlagen!"}));
    EXPECT_EQ(platform.beeps, std::vector<Beep>{Beep::Hand});
    EXPECT_EQ(view.events.back(), "hide 0000ff");
    EXPECT_EQ(std::count(view.events.begin(), view.events.end(), "adapter colours"), 0);
    EXPECT_TRUE(
        std::equal(image.buffer.begin(), image.buffer.begin() + 128, bootloader.flash().begin()));
}

TEST_F(BootloaderTest, UnknownOrMissingBlockAnswerAborts) {
    for (const std::optional<std::uint8_t> answer :
         {std::optional<std::uint8_t>{0x55}, std::optional<std::uint8_t>{}}) {
        SCOPED_TRACE(answer ? "0x55" : "no answer");
        SimBootloader& bootloader = freshBootloader();
        adapter.clearTranscript();
        log = RecordingLog{};
        view = RecordingView{};
        bootloader.scriptBlockAnswer(2, answer);
        ASSERT_EQ(run(Image(0x0100)), FlashOutcome::Aborted);
        ASSERT_GE(log.history.size(), 3u);
        EXPECT_EQ(log.history.back(), "Fehler: Unbekannte Blockantwort");
        EXPECT_EQ(log.history[log.history.size() - 2], answer ? "55" : "");
        EXPECT_EQ(std::count(log.history.begin(), log.history.end(), kCleared), 0);
        EXPECT_EQ(log.history.front(), "Verbindungsaufbau");
        EXPECT_FALSE(endMarkerSent());
        EXPECT_EQ(bootloader.framesPerBlock().count(3), 0u);
        EXPECT_TRUE(platform.beeps.empty());
        // The bar stays up, red, at the block that failed.
        EXPECT_EQ(view.events.front(), "show 5 ff0000");
        EXPECT_EQ(view.events.back(), "warning ffff00");
        EXPECT_EQ(view.events[view.events.size() - 2], "at 2");
        EXPECT_EQ(unit.mode(), SimUnit::Mode::Update);
    }
}

// The bound counts the refusals of one block: twelve spread over two blocks, six each,
// still let the run complete.
TEST_F(BootloaderTest, ABlockTheUnitKeepsRefusingEndsTheRunAfterTenTries) {
    struct Case {
        std::map<int, int> faultyPerBlock;
        FlashOutcome outcome;
    };
    const Case cases[] = {{{{1, 9}}, FlashOutcome::Failed},
                          {{{1, 10}}, FlashOutcome::Aborted},
                          {{{1, 6}, {2, 6}}, FlashOutcome::Failed}};
    for (const Case& c : cases) {
        int faulty = 0;
        for (const auto& [block, times] : c.faultyPerBlock) faulty += times;
        SCOPED_TRACE(faulty);
        SimBootloader& fresh = freshBootloader();
        log = RecordingLog{};
        for (const auto& [block, times] : c.faultyPerBlock)
            fresh.scriptBlockAnswer(block, 0xFF, times);
        ASSERT_EQ(run(Image(0x00FF)), c.outcome);
        const auto refused =
            std::count(log.history.begin(), log.history.end(), "Block fehlerhaft!");
        EXPECT_EQ(refused, faulty);
        if (c.outcome == FlashOutcome::Aborted) {
            EXPECT_EQ(fresh.framesPerBlock().at(1), 10);
            EXPECT_FALSE(fresh.framesPerBlock().contains(2));
            EXPECT_EQ(fresh.endMarkers(), 0);
            EXPECT_EQ(unit.mode(), SimUnit::Mode::Update);
            ASSERT_GE(log.lines.size(), 2u);
            EXPECT_EQ(log.lines[log.lines.size() - 2],
                      "Fehler: Block 1 auch nach 10 Versuchen fehlerhaft");
            EXPECT_EQ(log.lines.back(),
                      "Gerät ist noch im Updatemodus! Verlassen durch Ausschalten!");
        } else {
            for (const auto& [block, times] : c.faultyPerBlock)
                EXPECT_EQ(fresh.framesPerBlock().at(block), times + 1) << block;
            EXPECT_EQ(fresh.blocksWritten(), 4);
            EXPECT_EQ(fresh.endMarkers(), 1);
            EXPECT_EQ(log.lines, std::vector<std::string>{"Programmierung fehlgeschlagen!"});
        }
    }
}

// The file dialog returns existing files only, but a file can still be gone (or unreadable)
// by the time the update reads it: that is reported, and nothing goes to the unit.
TEST_F(BootloaderTest, FlashFileReportsAFileThatCannotBeOpened) {
    const testing::TempDir dir;
    adapter.clearTranscript();
    const FlashFileOutcome outcome =
        FlashFile(FlashTools{{adapters, log}, platform, view}, 0xBCB86B9Cu, dir.path("gone.hex"));
    EXPECT_EQ(outcome, FlashFileOutcome::NoImage);
    EXPECT_EQ(log.lines, (std::vector<std::string>{
                             "Fehler: kann Datei nicht öffnen", "ABBRUCH des Updatevorganges!",
                             "Gerät ist noch im Updatemodus! Verlassen durch Ausschalten!"}));
    EXPECT_TRUE(adapter.transcript().empty());
    EXPECT_TRUE(view.events.empty());
}

// A full program region takes exactly the line's time for its bytes plus the unit's answer
// times: no waits of our own between the exchanges.
TEST_F(BootloaderTest, FullRegionTakesTheWireTimeAndLandsInFlash) {
    const SimBootloader& bootloader = *unit.bootloader;
    const HexRegion image = Image(0x39FF);
    const Clock::Duration start = clock.now();
    ASSERT_EQ(run(image), FlashOutcome::Programmed);
    const Clock::Duration elapsed = clock.now() - start;

    const long long bytesOnLine = 2 + 232LL * (67 + 1) + 2;  // set-up, blocks, end marker
    const Clock::Duration byteTime = std::chrono::nanoseconds(10'000'000'000LL / 2400);
    EXPECT_EQ(elapsed,
              bytesOnLine * byteTime + bootloader.helloDelay + 232 * bootloader.blockWriteTime);
    // The echo is the sent byte itself coming back, no extra time on the line.
    EXPECT_EQ(adapter.transcript().size(), static_cast<std::size_t>(bytesOnLine));
    EXPECT_EQ(bootloader.flash(), image.buffer);
    EXPECT_EQ(bootloader.blocksWritten(), 232);
}

// The scripted line for the set-up: the bytes that arrive, whatever is sent.
class ScriptedLine final : public AdapterLibrary {
public:
    std::deque<std::uint8_t> incoming;
    std::vector<std::vector<std::uint8_t>> writes;

    FtStatus createDeviceInfoList(unsigned& count) override { return count = 0, FtStatus::Ok; }
    FtStatus getDeviceInfoDetail(unsigned, FtDeviceInfo&) override {
        return FtStatus::DeviceNotFound;
    }
    FtStatus open(unsigned, FtHandle&) override { return FtStatus::DeviceNotFound; }
    FtStatus close(FtHandle) override { return FtStatus::Ok; }
    FtStatus readEeprom(FtHandle, unsigned, std::uint16_t&) override { return FtStatus::Ok; }
    FtStatus setBaudRate(FtHandle, unsigned) override { return FtStatus::Ok; }
    FtStatus setDataCharacteristics(FtHandle, std::uint8_t, std::uint8_t, std::uint8_t) override {
        return FtStatus::Ok;
    }
    FtStatus setFlowControl(FtHandle, std::uint16_t, std::uint8_t, std::uint8_t) override {
        return FtStatus::Ok;
    }
    FtStatus setTimeouts(FtHandle, unsigned, unsigned) override { return FtStatus::Ok; }
    FtStatus getStatus(FtHandle, unsigned& rx, unsigned& tx, unsigned& events) override {
        rx = tx = events = 0;
        return FtStatus::Ok;
    }
    FtStatus write(FtHandle, const std::uint8_t* data, unsigned n, unsigned& written) override {
        writes.emplace_back(data, data + n);
        written = n;
        return FtStatus::Ok;
    }
    FtStatus read(FtHandle, std::uint8_t* buffer, unsigned n, unsigned& got) override {
        for (got = 0; got < n && !incoming.empty(); ++got) {
            buffer[got] = incoming.front();
            incoming.pop_front();
        }
        return FtStatus::Ok;
    }
    FtStatus purge(FtHandle, unsigned) override { return FtStatus::Ok; }
    FtStatus getBitMode(FtHandle, std::uint8_t& pins) override { return pins = 0, FtStatus::Ok; }
    FtStatus setBitMode(FtHandle, std::uint8_t, std::uint8_t) override { return FtStatus::Ok; }
};

TEST(BootloaderSetUpTest, OnlyTheEchoFollowedByC4StartsTheBlocks) {
    struct Case {
        std::vector<std::uint8_t> arriving;
        std::string traced;
        bool proceeds;
    };
    const Case cases[] = {
        {{0xB3, 0xC4}, "b3 c4", true},
        {{0xC4}, "c4", false},
        {{0xB3, 0x00}, "b3 00", false},
        {{}, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.traced);
        sim::VirtualClock clock;
        ScriptedLine line;
        line.incoming.assign(c.arriving.begin(), c.arriving.end());
        AdapterLayer adapters{line, clock};
        FakePlatform platform{clock};
        RecordingLog log;
        RecordingView view;
        const FlashOutcome outcome =
            FlashImage(FlashTools{{adapters, log}, platform, view}, 1, Image(0x39FF));
        EXPECT_EQ(outcome, FlashOutcome::Aborted);  // nothing answers the first block
        ASSERT_GE(log.history.size(), 5u);
        EXPECT_EQ(std::vector<std::string>(log.history.begin(), log.history.begin() + 4),
                  (std::vector<std::string>{"Verbindungsaufbau", "b3", "Antwort", c.traced}));
        ASSERT_FALSE(line.writes.empty());
        EXPECT_EQ(line.writes[0], std::vector<std::uint8_t>{0xB3});
        if (c.proceeds) {
            ASSERT_EQ(line.writes.size(), 2u);
            EXPECT_EQ(line.writes[1].size(), 67u);
            EXPECT_EQ(log.history.back(), "Fehler: Unbekannte Blockantwort");
            EXPECT_EQ(view.events.front(), "show 232 ff0000");
        } else {
            EXPECT_EQ(line.writes.size(), 1u);
            EXPECT_EQ(log.history.size(), 5u);
            EXPECT_EQ(log.history.back(),
                      "Fehler: Ungültige oder keine Antwort beim Verbindungsaufbau");
            EXPECT_TRUE(view.events.empty());  // the progress bar never appeared
        }
        EXPECT_TRUE(platform.beeps.empty());
    }
}

TEST(SimBootloaderTest, ChecksEachFrameAndCountsTheUpdateAtItsEnd) {
    SimUnit unit;
    unit.setMode(SimUnit::Mode::Update);
    SimBootloader& b = *unit.bootloader;
    b.enter(unit);
    using std::chrono::milliseconds;
    EXPECT_FALSE(b.receive(unit, 0x00, milliseconds(0)));  // waits for the set-up byte
    auto hello = b.receive(unit, 0xB3, milliseconds(5));
    ASSERT_TRUE(hello);
    EXPECT_EQ(hello->bytes, std::vector<std::uint8_t>{0xC4});

    auto send = [&](std::vector<std::uint8_t> frame, int startMs) {
        std::optional<sim::UnitAnswer> a;
        for (std::size_t i = 0; i < frame.size(); ++i)
            a = b.receive(unit, frame[i], milliseconds(startMs + 4 * static_cast<int>(i)));
        return a;
    };
    std::vector<std::uint8_t> frame = {0x05, 0x00};
    for (int i = 0; i < 64; ++i) frame.push_back(static_cast<std::uint8_t>(i));
    unsigned sum = 0;
    for (std::uint8_t x : frame) sum += x;
    frame.push_back(static_cast<std::uint8_t>(sum + 1));  // wrong check byte
    auto a = send(frame, 100);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->bytes, std::vector<std::uint8_t>{0xFF});
    EXPECT_EQ(b.flash()[5 * 64 + 1], 0xFF);  // not written

    // A frame cut short is forgotten after a pause; the next one counts on its own.
    send({0x05, 0x00, 0x11}, 1000);
    frame.back() = static_cast<std::uint8_t>(sum);
    a = send(frame, 2000);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->bytes, std::vector<std::uint8_t>{0x00});
    EXPECT_EQ(b.flash()[5 * 64 + 1], 0x01);

    unit.eeprom[0xFF] = 0xFF;  // erased: never updated
    EXPECT_FALSE(send({0xFF, 0xFF}, 3000));
    EXPECT_EQ(unit.mode(), SimUnit::Mode::Operating);
    EXPECT_EQ(unit.eeprom[0xFF], 1);
    unit.setMode(SimUnit::Mode::Update);
    b.enter(unit);
    b.receive(unit, 0xB3, milliseconds(4000));
    send({0xFF, 0xFF}, 4100);
    EXPECT_EQ(unit.eeprom[0xFF], 2);
}

}  // namespace
}  // namespace ombrel
