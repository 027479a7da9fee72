// The station's small parts on their own: which adapters --port names, the input file's
// hash in the station log, and the log's appends from many threads at once.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/Sha256.h"
#include "cli/StationAdapterLibrary.h"
#include "cli/StationBoard.h"
#include "cli/StationLog.h"
#include "cli/StationPorts.h"
#include "sim/SimAdapterLibrary.h"
#include "sim/VirtualClock.h"
#include "support/TempDir.h"

namespace ombrel::cli {
namespace {

TEST(StationPorts, AllAListOrOnePortId) {
    struct Case {
        std::vector<std::string> values;
        bool valid;
        bool all;
        std::vector<std::uint32_t> ids;
        bool station;
    };
    const Case cases[] = {
        {{}, true, false, {}, false},
        {{"3166202780"}, true, false, {3166202780u}, false},
        {{"all"}, true, true, {}, true},
        {{"4273499036", "3166202780"}, true, false, {3166202780u, 4273499036u}, true},
        {{"7", "7"}, true, false, {7u}, false},  // the same adapter once
        {{"4294967295"}, true, false, {4294967295u}, false},
        {{"4294967296"}, false, false, {}, false},
        {{"all", "7"}, false, false, {}, false},
        {{"-1"}, false, false, {}, false},
        {{""}, false, false, {}, false},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& v : c.values) shown += v + " ";
        SCOPED_TRACE(shown);
        std::string bad;
        const std::optional<PortSelection> selection = ParsePortSelection(c.values, bad);
        ASSERT_EQ(selection.has_value(), c.valid) << bad;
        if (!selection) continue;
        EXPECT_EQ(selection->all, c.all);
        EXPECT_EQ(selection->ids, c.ids);
        EXPECT_EQ(selection->station(), c.station);
    }
}

TEST(StationBoard, RowsFitOneTerminalLineAndKeepWholeCharacters) {
    const std::string sixtySix(66, 'x');
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"", ""},
        {sixtySix, sixtySix},
        {sixtySix + "y", sixtySix + "..."},
        // "ä" (C3 A4) across the 66th byte: cut before it, not inside it.
        {std::string(65, 'x') + "\xC3\xA4z", std::string(65, 'x') + "..."},
        {std::string(64, 'x') + "\xC3\xA4z", std::string(64, 'x') + "\xC3\xA4..."},
    };
    for (const auto& c : cases) EXPECT_EQ(FitBoardRow(c.text), c.shown) << c.text;
}

// A worker's port search may list again: each listing shows its adapters once.
TEST(StationAdapterLibrary, ListingAgainShowsEachAdapterOnce) {
    sim::VirtualClock clock;
    auto inner = std::make_unique<sim::SimAdapterLibrary>(clock);
    inner->addAdapter();
    inner->addAdapter();
    std::mutex contexts;
    const std::atomic<bool> stop{false};
    StationAdapterLibrary library(std::move(inner), "", contexts, stop);
    for (int listing = 0; listing < 2; ++listing) {
        unsigned count = 0;
        ASSERT_EQ(library.createDeviceInfoList(count), FtStatus::Ok);
        EXPECT_EQ(count, 2u) << "listing " << listing;
        FtDeviceInfo info;
        EXPECT_EQ(library.getDeviceInfoDetail(2, info), FtStatus::DeviceNotFound);
    }
}

TEST(Sha256, KnownDigests) {
    // From FIPS 180-2 and sha256sum.
    EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(Sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    // 55 and 56 bytes: the length no longer fits the block.
    EXPECT_EQ(Sha256Hex(std::string(55, 'a')),
              "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318");
    EXPECT_EQ(Sha256Hex(std::string(56, 'a')),
              "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a");
}

// Many writers append at once, each through a descriptor of its own as separate processes
// would (so no lock of ours is between them), and the workers of one station through its
// one log: every line comes out whole, none lost, each writer's in its order.
TEST(StationLog, ParallelAppendsNeverTearALine) {
    testing::TempDir dir;
    const std::string path = dir.path() + "/station.log";
    constexpr int kWriters = 16;
    constexpr int kRecords = 200;
    std::string error;
    StationLog shared(OpenAppendOnly(path, error));
    ASSERT_EQ(error, "");
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w)
        writers.emplace_back([&, w] {
            std::string openError;
            std::unique_ptr<AppendOnlyFile> own = OpenAppendOnly(path, openError);
            ASSERT_TRUE(own) << openError;
            for (int r = 0; r < kRecords; ++r) {
                const Json record{{"writer", w}, {"record", r}, {"padding", std::string(300, 'x')}};
                // Odd writers as workers of one station, even ones as processes of their own.
                if (w % 2) {
                    ASSERT_TRUE(shared.append(record));
                } else {
                    ASSERT_TRUE(own->appendLine(record.dump() + "\n"));
                }
            }
        });
    for (std::thread& t : writers) t.join();

    std::ifstream in(path);
    std::vector<int> next(kWriters, 0);
    int lines = 0;
    for (std::string line; std::getline(in, line); ++lines) {
        const nlohmann::json record = nlohmann::json::parse(line, nullptr, false);
        ASSERT_FALSE(record.is_discarded()) << line;
        const int w = record["writer"];
        EXPECT_EQ(record["record"], next[w]++);
    }
    EXPECT_EQ(lines, kWriters * kRecords);
}

TEST(StationLog, AppendsToWhatIsThereAndRefusesAFolderItCannotWriteIn) {
    testing::TempDir dir;
    const std::string path = dir.path() + "/station.log";
    std::ofstream(path) << "{\"earlier\":1}\n";
    std::string error;
    {
        StationLog log(OpenAppendOnly(path, error));
        ASSERT_TRUE(log.append(Json{{"later", 2}}));
    }
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "{\"earlier\":1}\n{\"later\":2}\n");

    EXPECT_EQ(OpenAppendOnly(dir.path() + "/missing/station.log", error), nullptr);
    EXPECT_FALSE(error.empty());
}

TEST(StationLog, TimestampIsUtcIso8601ToTheMillisecond) {
    const std::string time = UtcTimestamp();
    ASSERT_EQ(time.size(), 24u) << time;
    for (std::size_t i : {4u, 7u}) EXPECT_EQ(time[i], '-') << time;
    EXPECT_EQ(time[10], 'T');
    for (std::size_t i : {13u, 16u}) EXPECT_EQ(time[i], ':') << time;
    EXPECT_EQ(time[19], '.');
    EXPECT_EQ(time[23], 'Z');
}

}  // namespace
}  // namespace ombrel::cli
