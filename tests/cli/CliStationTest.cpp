// A production station as a script runs it: one call of the tool on every simulated adapter
// at once (--port all), its results per adapter in port-ID order, its exit code, and the
// station log it appends to.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/ToolProcess.h"
#include "support/TempDir.h"

namespace ombrel {
namespace {

using testing::ReadAll;
using testing::ToolRun;
using testing::WriteAll;

// The port IDs of the simulated adapters 0-3, as `list` prints them, in ascending order.
const std::vector<std::string> kPorts = {"3166202780", "3199757212", "4239944604", "4273499036"};

// The log test compares its inputSha256 against a hash of exactly these bytes, so changing any
// character here also changes that expected digest; On=200 is the value the check test makes one
// unit differ from.
const char kSettings[] =
    "[settings]\nVersion=532\nOutput=0\nOn=200\nOff=195\nDynTime=150\nLED1Logic=1\n"
    "LED2Logic=2\nLED3Logic=4\nVibration=0\nLED1Bright=2\nLED2Bright=2\nLED3Bright=2\n"
    "FlashTime=50\nLG1=127\nLG2=0\nReaction=2\nLegend=Station\n";

// Each test gets a fresh temporary folder that holds the simulator's state file, the input and log
// files, and the tool's captured output; the state file persists across the tool calls of one
// test, so a later call sees what an earlier one wrote.
class CliStation : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return dir_.path() + "/" + name; }
    std::string state() const { return path("station.json"); }

    // Every call is prefixed with the same --simulate state path and the adapter count, 4 by
    // default to match kPorts; RunTool reuses out.txt and err.txt in dir_ on each call, so each
    // call's results exist only in the returned ToolRun.
    ToolRun tool(std::vector<std::string> args, int adapters = 4) const {
        args.insert(args.begin(),
                    {"--simulate=" + state(), "--sim-adapters", std::to_string(adapters)});
        return testing::RunTool({}, args, dir_.path());
    }

    // getline drops the piece after a final newline, so "a\nb\n" gives two lines and empty text
    // gives none.
    static std::vector<std::string> Lines(const std::string& text) {
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    // Changes one EEPROM byte of one unit in the state file, as if someone else had.
    void changeUnitByte(const std::string& port, int address, int value) {
        // The EEPROM is a hex string with two characters per byte, so address 6 with value 201
        // replaces characters 12 and 13 with "c9".
        nlohmann::json doc = nlohmann::json::parse(ReadAll(state()));
        std::string eeprom = doc["adapters"][port]["eeprom"];
        // Two hex digits plus the terminating NUL; values from 0 to 255 always fit.
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", value);
        eeprom.replace(static_cast<std::size_t>(address) * 2, 2, hex);
        doc["adapters"][port]["eeprom"] = eeprom;
        WriteAll(state(), doc.dump());
    }

    testing::TempDir dir_;
};

TEST_F(CliStation, WriteThenCheckPassesOnEveryUnitAndCheckNamesTheOneThatDiffers) {
    WriteAll(path("station.ini"), kSettings);
    // write prints a transfer line and an OK line for each adapter, in port-ID order, which gives
    // the eight expected lines.
    const ToolRun write = tool({"--port", "all", "write", path("station.ini")});
    ASSERT_EQ(write.code, 0) << write.err;
    std::vector<std::string> expected;
    for (const std::string& port : kPorts) {
        expected.push_back(port + ": The settings were transferred!");
        expected.push_back(port + ": OK");
    }
    EXPECT_EQ(Lines(write.out), expected);

    const ToolRun check = tool({"--port", "all", "check", path("station.ini")});
    EXPECT_EQ(check.code, 0) << check.err;

    // Address 6 is On: the third unit's changes from the file's 200 to 201.
    changeUnitByte(kPorts[2], 6, 201);
    // Every adapter still prints two lines, so the third port's difference line and its failure
    // line land at indexes 4 and 5.
    const ToolRun differs = tool({"--port", "all", "check", path("station.ini")});
    EXPECT_EQ(differs.code, 1);
    const std::vector<std::string> lines = Lines(differs.out);
    ASSERT_EQ(lines.size(), 8u) << differs.out;
    EXPECT_EQ(lines[4], kPorts[2] + ": On: file 200, unit 201");
    // rfind with position 0 acts as a starts-with test; the text after the failure prefix is not
    // fixed.
    EXPECT_EQ(lines[5].rfind(kPorts[2] + ": failed 1: ", 0), 0u) << lines[5];
    for (int other : {0, 1, 3}) {
        SCOPED_TRACE(kPorts[other]);
        const std::string ok = kPorts[other] + ": OK";
        // The other ports are only searched for, not pinned to an index.
        EXPECT_NE(std::find(lines.begin(), lines.end(), ok), lines.end()) << differs.out;
    }

    const ToolRun json = tool({"--json", "--port", "all", "check", path("station.ini")});
    EXPECT_EQ(json.code, 1);
    const nlohmann::json doc = json.json();
    EXPECT_EQ(doc["ok"], false);
    EXPECT_EQ(doc["error"]["code"], 1);
    ASSERT_EQ(doc["adapters"].size(), 4u) << json.out;
    for (std::size_t i = 0; i < 4; ++i) {
        const nlohmann::json& entry = doc["adapters"][i];
        // The JSON gives the port as a number, so it is converted back to the decimal string form
        // that kPorts holds.
        EXPECT_EQ(std::to_string(entry["port"].get<std::uint32_t>()), kPorts[i]);
        EXPECT_EQ(entry["chip"], "FT232R");
        EXPECT_EQ(entry["serial"], "SIM" + std::to_string(i));
        // Only the unit changed at address 6 reports code 1 and a single difference.
        EXPECT_EQ(entry["code"], i == 2 ? 1 : 0);
        EXPECT_EQ(entry["data"]["differences"].size(), i == 2 ? 1u : 0u);
    }
    EXPECT_EQ(doc["adapters"][2]["data"]["differences"][0],
              (nlohmann::json{{"setting", "On"}, {"file", 200}, {"unit", 201}}));
}

TEST_F(CliStation, APortListRunsOnlyThoseAndAnUnknownOneFailsAloneWithTheFirstFailuresCode) {
    // Repeated and comma-separated alike, in any order; results come in port-ID order.
    const ToolRun run = tool({"--port", "4273499036", "--port", "42,3166202780", "version"});
    EXPECT_EQ(run.code, 3) << run.err;
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "42: failed 3: No adapter with port ID 42 found.");
    int okLines = 0;
    // The size check requires at least one character before ": OK", so a bare ": OK" line is not
    // counted.
    for (const std::string& line : lines) okLines += line.size() > 4 && line.ends_with(": OK");
    EXPECT_EQ(okLines, 2) << run.out;
    EXPECT_EQ(lines.back(), "4273499036: OK");
    EXPECT_EQ(Lines(run.err).back(),
              "ombrel: 1 of 3 adapters failed, first 42: No adapter with "
              "port ID 42 found.");

    // Only the two named units were touched: the others have no entry in the state file.
    const nlohmann::json doc = nlohmann::json::parse(ReadAll(state()));
    // The state file holds entries only for adapters the tool opened, so two entries show that the
    // unknown ID opened nothing extra.
    EXPECT_EQ(doc["adapters"].size(), 2u);

    // Both cases are refused with code 2: watch together with --port all, and an ID that is not a
    // number.
    const ToolRun watch = tool({"--port", "all", "watch"});
    EXPECT_EQ(watch.code, 2);
    const ToolRun bad = tool({"--port", "1,x", "version"});
    EXPECT_EQ(bad.code, 2);
    // The whole of standard error is compared, so this message must be its only line.
    EXPECT_EQ(bad.err, "ombrel: Invalid port ID: x\n");
}

// The station log: one JSON line per adapter per command, appended, never torn, also when
// two stations write into it at once.
TEST_F(CliStation, StationLogHoldsOneWholeRecordPerAdapterAndCommand) {
    WriteAll(path("station.ini"), kSettings);
    const ToolRun write =
        tool({"--port", "all", "--log", path("station.log"), "write", path("station.ini")});
    ASSERT_EQ(write.code, 0) << write.err;
    const std::vector<std::string> records = Lines(ReadAll(path("station.log")));
    ASSERT_EQ(records.size(), 4u);
    for (std::size_t i = 0; i < records.size(); ++i) {
        const nlohmann::json record = nlohmann::json::parse(records[i], nullptr, false);
        ASSERT_FALSE(record.is_discarded()) << records[i];
        EXPECT_EQ(record["command"], "write");
        EXPECT_EQ(record["result"], "ok");
        EXPECT_EQ(record["code"], 0);
        EXPECT_EQ(record["chip"], "FT232R");
        EXPECT_EQ(record["firmware"], "V5.3");
        EXPECT_EQ(record["unitId"], 5001);
        EXPECT_EQ(record["settings"]["On"], 200);
        EXPECT_EQ(record["settings"]["Reaction"], 2);
        EXPECT_EQ(record["settings"].size(), 15u);
        // sha256sum of kSettings.
        EXPECT_EQ(record["inputSha256"],
                  "c55491b3158e0b01252252424f9fb6604b2ac388c449d4c5a3cb8cd1c33941cc");
        EXPECT_TRUE(record["durationMs"].is_number_integer());
        const std::string time = record["time"];
        // The 24 characters are yyyy-mm-ddThh:mm:ss.mmmZ.
        ASSERT_EQ(time.size(), 24u) << time;
        EXPECT_EQ(time[10], 'T');
        EXPECT_EQ(time.back(), 'Z');
        EXPECT_TRUE(record.contains("serial") && record.contains("location"));
    }

    // info reads the counters: the log has them. Two stations of 16 adapters at once into
    // the same log, a few times over: every line whole.
    std::vector<std::thread> stations;
    // Each station runs in its own folder with its own simulation and its own out/err captures, so
    // the two processes share only the log file.
    for (int s = 0; s < 2; ++s)
        stations.emplace_back([&, s] {
            const std::string dir = path("run" + std::to_string(s));
            // The folder path is quoted for the shell, because RunTool writes its capture files
            // into it.
            std::system(("mkdir -p '" + dir + "'").c_str());
            for (int round = 0; round < 3; ++round)
                testing::RunTool({},
                                 {"--simulate", "--sim-adapters", "16", "--port", "all", "--log",
                                  path("station.log"), "info"},
                                 dir);
        });
    for (std::thread& t : stations) t.join();
    const std::vector<std::string> all = Lines(ReadAll(path("station.log")));
    // The log holds the 4 write records plus 2 stations × 3 rounds × 16 adapters info records,
    // which is 100 lines.
    ASSERT_EQ(all.size(), 4u + 2 * 3 * 16);
    // Parsing starts at index 4, after the write records.
    for (std::size_t i = 4; i < all.size(); ++i) {
        const nlohmann::json record = nlohmann::json::parse(all[i], nullptr, false);
        ASSERT_FALSE(record.is_discarded()) << all[i];
        EXPECT_EQ(record["command"], "info");
        EXPECT_EQ(record["calibrations"], 1) << all[i];
        EXPECT_EQ(record["updates"], 255) << all[i];  // erased: never updated
    }
    // The first write record is still the first line, which shows that later runs appended rather
    // than rewrote the file.
    EXPECT_EQ(Lines(ReadAll(path("station.log"))).front(), records.front());
}

TEST_F(CliStation, ALogThatCannotBeOpenedEndsTheRunBeforeAnyUnitIsTouched) {
    // This runs in station mode (--port all) and again without any --port, and both must fail the
    // same way.
    for (const std::vector<std::string>& port :
         {std::vector<std::string>{"--port", "all"}, std::vector<std::string>{}}) {
        std::vector<std::string> args = port;
        args.insert(args.end(), {"--log", path("no/such/folder/station.log"), "version"});
        const ToolRun run = tool(args);
        EXPECT_EQ(run.code, 2);
        EXPECT_EQ(run.errLines().size(), 1u) << run.err;
        EXPECT_NE(run.err.find("Station log"), std::string::npos) << run.err;
        // The state file appears only once a unit is opened, so its absence shows that the log
        // failure came first.
        EXPECT_FALSE(std::ifstream(state()).good()) << "a unit was touched";
    }
}

}  // namespace
}  // namespace ombrel
