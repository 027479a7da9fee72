// The command-line tool as a script runs it: a process with arguments, exit code, standard
// output and standard error, on a simulated unit whose state lives in a file.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "cli/ToolProcess.h"
#include "support/HexRecords.h"
#include "support/TempDir.h"

namespace ombrel {
namespace {

using testing::HexRecord;
using testing::ReadAll;
using testing::ToolRun;
using testing::WriteAll;

class CliProcess : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return dir_.path() + "/" + name; }
    std::string state() const { return path("unit.json"); }

    // Runs the tool on the simulated unit of the state file, with nothing on standard input.
    ToolRun tool(std::vector<std::string> args, bool simulated = true) const {
        if (simulated) args.insert(args.begin(), "--simulate=" + state());
        return testing::RunTool({}, args, dir_.path());
    }
    // The same with a technician's answer typed on standard input.
    ToolRun answered(std::vector<std::string> args, const std::string& input) const {
        args.insert(args.begin(), "--simulate=" + state());
        return testing::RunTool({}, args, dir_.path(), input);
    }

    // A value of `read`'s "key value" lines.
    static std::string Value(const ToolRun& run, const std::string& key) {
        std::istringstream in(run.out);
        for (std::string line; std::getline(in, line);)
            if (line.rfind(key + " ", 0) == 0) return line.substr(key.size() + 1);
        return "<missing " + key + ">";
    }

    testing::TempDir dir_;
};

TEST_F(CliProcess, ReadEditWriteReadGivesTheEditedValues) {
    const ToolRun first = tool({"read", "-o", path("unit.ini"), "--legend", "Halle 3"});
    ASSERT_EQ(first.code, 0) << first.err;
    // The unit as delivered.
    EXPECT_EQ(Value(first, "On"), "190");
    EXPECT_EQ(Value(first, "DynTime"), "150");
    EXPECT_EQ(Value(first, "Reaction"), "1");
    EXPECT_EQ(Value(first, "ID"), "5001");
    // One form of the version, as `version --json` gives it.
    EXPECT_EQ(Value(first, "RequiredManager"), "V5.3");

    std::string ini = ReadAll(path("unit.ini"));
    EXPECT_NE(ini.find("Legend=Halle 3\n"), std::string::npos) << ini;
    for (auto [from, to] : {std::pair{"On=190", "On=200"},
                            {"DynTime=150", "DynTime=0x1234"},
                            {"Reaction=1", "Reaction=2"}}) {
        const auto at = ini.find(from);
        ASSERT_NE(at, std::string::npos) << from << " in\n" << ini;
        ini.replace(at, std::string(from).size(), to);
    }
    WriteAll(path("edited.ini"), ini);
    const ToolRun write = tool({"write", path("edited.ini")});
    ASSERT_EQ(write.code, 0) << write.err;

    const ToolRun again = tool({"--json", "read"});
    ASSERT_EQ(again.code, 0) << again.err;
    nlohmann::json settings = again.json()["settings"];
    EXPECT_EQ(settings["On"], 200);
    EXPECT_EQ(settings["DynTime"], 0x1234);
    EXPECT_EQ(settings["Reaction"], 2);
    EXPECT_EQ(settings["Off"], 195);
}

TEST_F(CliProcess, FlashingLeavesExactlyTheFilesProgramImageInTheUnit) {
    // Two records: 16 bytes at 0x0000 and 4 at 0x0102; the unit gets blocks 0-4.
    std::vector<std::uint8_t> low(16);
    for (int i = 0; i < 16; ++i) low[i] = static_cast<std::uint8_t>(i);
    WriteAll(path("fw.hex"), HexRecord(0x00, 0x0000, low) + "\n" +
                                 HexRecord(0x00, 0x0102, {0xDE, 0xAD, 0xBE, 0xEF}) + "\n" +
                                 ":00000001FF\n");
    const ToolRun flash = tool({"flash", path("fw.hex"), "--yes"});
    ASSERT_EQ(flash.code, 0) << flash.err;

    std::string expected(14848 * 2, 'f');
    expected.replace(0, 32, "000102030405060708090a0b0c0d0e0f");
    expected.replace(0x102 * 2, 8, "deadbeef");
    nlohmann::json unit = nlohmann::json::parse(ReadAll(state()), nullptr, false);
    EXPECT_EQ(unit["flash"], expected);

    // The finished update counted itself: the delivered unit had never been updated.
    const ToolRun info = tool({"--json", "info"});
    ASSERT_EQ(info.code, 0) << info.err;
    EXPECT_EQ(info.json()["updates"], 1);
}

TEST_F(CliProcess, ImageReportsBlocksAndDroppedRecords) {
    struct Case {
        const char* name;
        std::string hex;
        int code;
        const char* blocks;
        const char* highest;
        const char* outside;
        const char* straddling;
    };
    std::string full;
    for (int at = 0; at < 0x3A00; at += 16)
        full +=
            HexRecord(0x00, static_cast<std::uint16_t>(at), std::vector<std::uint8_t>(16, 0x5A)) +
            "\n";
    const std::string end = ":00000001FF\n";
    const Case cases[] = {
        {"full", full + end, 0, "232", "0x39FF", "0", "0"},
        {"partial", HexRecord(0x00, 0x0040, {0x11}) + "\n" + end, 0, "2", "0x0040", "0", "0"},
        {"empty: only the bootloader's region", HexRecord(0x00, 0x3A00, {1, 2}) + "\n" + end, 2,
         "0", "-", "0", "0"},
        {"dropped: past the image, and across the program region's end",
         HexRecord(0x00, 0x0000, {1}) + "\n" + HexRecord(0x00, 0x4000, {1}) + "\n" +
             HexRecord(0x00, 0x39F8, std::vector<std::uint8_t>(16, 2)) + "\n" + end,
         0, "1", "0x0000", "1", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(path("in.hex"), c.hex);
        const ToolRun run = tool({"image", path("in.hex")}, false);
        EXPECT_EQ(run.code, c.code) << run.err;
        EXPECT_EQ(Value(run, "Blocks"), c.blocks);
        EXPECT_EQ(Value(run, "HighestAddress"), c.highest);
        EXPECT_EQ(Value(run, "DroppedOutside"), c.outside);
        EXPECT_EQ(Value(run, "DroppedStraddling"), c.straddling);
    }
}

TEST_F(CliProcess, ImageWritesTheProgramImage) {
    WriteAll(path("in.hex"), HexRecord(0x00, 0x0010, {0xAB, 0xCD}) + "\n:00000001FF\n");
    const ToolRun run = tool({"image", path("in.hex"), "-o", path("out.bin")}, false);
    ASSERT_EQ(run.code, 0) << run.err;
    std::string expected(14848, '\xFF');
    expected[0x10] = '\xAB';
    expected[0x11] = '\xCD';
    EXPECT_EQ(ReadAll(path("out.bin")), expected);
}

TEST_F(CliProcess, BadInputGivesItsExitCodeAndOneLineAndLeavesTheUnitAlone) {
    ASSERT_EQ(tool({"version"}).code, 0);  // the state file exists from here on
    const std::string before = ReadAll(state());

    WriteAll(path("bad.hex"), ":10000000ZZ\n");
    WriteAll(path("damaged.ini"), "[settings]\nOutput=0\nOn=190\n");  // most keys missing
    WriteAll(path("range.ini"),
             "[settings]\nOutput=0\nOn=300\nOff=195\nDynTime=150\nLED1Logic=1\nLED2Logic=2\n"
             "LED3Logic=4\nVibration=0\nLED1Bright=2\nLED2Bright=2\nLED3Bright=2\nFlashTime=50\n"
             "LG1=127\nLG2=0\nReaction=1\n");
    struct Case {
        std::vector<std::string> args;
        int code;
    };
    const Case cases[] = {
        {{"write", path("missing.ini")}, 2},
        {{"flash", path("missing.hex"), "--yes"}, 2},
        {{"flash", path("bad.hex"), "--yes"}, 2},
        {{"write", path("damaged.ini")}, 2},
        {{"write", path("range.ini")}, 2},
        {{"eeprom", "set", "254", "1"}, 2},
        {{"eeprom", "set", "16", "256"}, 2},
        {{"eeprom", "get", "300"}, 2},
        {{"eeprom", "get", "20", "10"}, 2},
        {{"calibrate", "--initials", "ABCD"}, 2},
        {{"calibrate", "--initials", "AB", "--date", "2026-02-30"}, 2},
        {{"watch", "--count", "x"}, 2},
        {{"frobnicate"}, 2},
        {{"read", "--bogus"}, 2},
        {{}, 2},
        {{"--port", "42", "read"}, 3},
        {{"--port", "banana", "read"}, 2},
        // Without --yes and without an answer the update does not start.
        {{"flash", path("fw.hex")}, 2},
    };
    WriteAll(path("fw.hex"), HexRecord(0x00, 0x0000, {1, 2, 3}) + "\n:00000001FF\n");
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& a : c.args) shown += a + " ";
        SCOPED_TRACE(shown);
        const ToolRun run = tool(c.args);
        EXPECT_EQ(run.code, c.code) << run.err;
        const std::vector<std::string> lines = run.errLines();
        // The question before an update is the one other thing standard error may hold.
        const bool asked = c.args.size() == 2 && c.args[0] == "flash";
        if (!asked) {
            EXPECT_EQ(lines.size(), 1u) << run.err;
        }
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().rfind("ombrel: ", 0), 0u) << run.err;
        EXPECT_EQ(ReadAll(state()), before);
    }
}

// Without --yes the update asks on the terminal: an answer starting with j or y (either
// case) goes ahead, anything else, nothing included, leaves the unit alone.
TEST_F(CliProcess, TheUpdatesQuestionTakesJOrYAsYes) {
    WriteAll(path("fw.hex"), HexRecord(0x00, 0x0000, {1, 2, 3}) + "\n:00000001FF\n");
    const struct {
        const char* typed;
        int code;
    } cases[] = {{"j\n", 0}, {"J\n", 0}, {"y\n", 0},  {"Yes\n", 0}, {"ja", 0},
                 {"n\n", 2}, {"\n", 2},  {" j\n", 2}, {"N\n", 2}};
    for (const auto& c : cases) {
        const ToolRun run = answered({"-q", "flash", path("fw.hex")}, c.typed);
        EXPECT_EQ(run.code, c.code) << "typed \"" << c.typed << "\": " << run.err;
        EXPECT_NE(run.err.find("[y/N]"), std::string::npos) << run.err;
    }
}

TEST_F(CliProcess, FailuresReadInEnglishAndAsJsonWithTheirCode) {
    const ToolRun run = tool({"--json", "--port", "42", "read"});
    EXPECT_EQ(run.code, 3);
    nlohmann::json doc = run.json();
    EXPECT_EQ(doc["ok"], false);
    EXPECT_EQ(doc["error"]["code"], 3);
    EXPECT_EQ(run.errLines().size(), 1u);
    EXPECT_NE(run.err.find("No adapter with port ID 42"), std::string::npos) << run.err;
}

// -v: the log and the traffic, each frame sent and each answer read as its byte line.
TEST_F(CliProcess, VerboseShowsTheFramesSentAndReceived) {
    const ToolRun run = tool({"-v", "version"});
    ASSERT_EQ(run.code, 0) << run.err;
    const std::vector<std::string> lines = run.errLines();
    const auto has = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    EXPECT_TRUE(has("> f0 ff ef")) << run.err;  // the connect's identity request
    EXPECT_TRUE(has("< f0 ff ef")) << run.err;  // its echo
    EXPECT_TRUE(has("Connected with device. ID: 5001")) << run.err;
    // Without -v, none of it.
    EXPECT_EQ(tool({"version"}).err, "");
}

TEST_F(CliProcess, ListPrintsThePortIdThatPortTakes) {
    const ToolRun list = tool({"list"});
    ASSERT_EQ(list.code, 0) << list.err;
    const std::string port = list.out.substr(0, list.out.find('\t'));
    EXPECT_EQ(list.out, port + "\tFT232R\n");
    const ToolRun version = tool({"--port", port, "version"});
    EXPECT_EQ(version.code, 0) << version.err;
    EXPECT_NE(version.out.find("ID:5001"), std::string::npos) << version.out;
}

// Without a file the simulated unit lives for one call: wherever the option stands, the word
// after it stays a command, and no state file appears.
TEST_F(CliProcess, SimulateWithoutAFileTakesNoCommandForItsFile) {
    const std::vector<std::vector<std::string>> calls = {
        {"--simulate", "version"}, {"version", "--simulate"}, {"--simulate", "--json", "version"}};
    for (const auto& args : calls) {
        const ToolRun run = tool(args, false);
        EXPECT_EQ(run.code, 0) << args[0] << " " << args[1] << ": " << run.err;
        EXPECT_NE(run.out.find("5001"), std::string::npos) << run.out;
    }
    EXPECT_FALSE(std::ifstream(state()).good());
}

TEST_F(CliProcess, EepromBytesAndAFirstCalibrationStayInTheUnit) {
    // Day 0xFF: the unit has no first calibration yet.
    for (const char* address : {"240", "241", "242"})
        ASSERT_EQ(tool({"eeprom", "set", address, "0xFF"}).code, 0);
    const ToolRun listed = tool({"eeprom", "get", "240", "242"});
    ASSERT_EQ(listed.code, 0) << listed.err;
    EXPECT_EQ(listed.out, "Adr:240 -> 0xFF (255)\nAdr:241 -> 0xFF (255)\nAdr:242 -> 0xFF (255)\n");

    const ToolRun calibrate = tool({"calibrate", "--initials", "ÄBC", "--date", "2026-12-13"});
    ASSERT_EQ(calibrate.code, 0) << calibrate.err;
    // The window shows the three results in German; the tool in English, as every line.
    for (const char* result :
         {"Reference for reaction [slowly] OK: [ ", "Reference for reaction [normally] OK: [ ",
          "Reference for reaction [fast] OK: [ "})
        EXPECT_NE(calibrate.out.find(result), std::string::npos) << calibrate.out;
    EXPECT_EQ(calibrate.out.find("Abgleich"), std::string::npos) << calibrate.out;
    const ToolRun info = tool({"--json", "info"});
    ASSERT_EQ(info.code, 0) << info.err;
    nlohmann::json doc = info.json();
    // The date as ISO 8601, the initials as one string.
    EXPECT_EQ(doc["firstCalibration"], "2026-12-13");
    EXPECT_EQ(doc["initials"], "ÄBC");
    EXPECT_EQ(doc["calibrations"], 2);  // delivered calibrated once
}

TEST_F(CliProcess, WatchPrintsEachReadingAsItComesAndAsJsonLines) {
    const ToolRun text = tool({"watch", "--count", "3", "--interval", "20"});
    ASSERT_EQ(text.code, 0) << text.err;
    std::istringstream lines(text.out);
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count)
        EXPECT_EQ(line.rfind("T=", 0), 0u) << line;
    EXPECT_EQ(count, 3) << text.out;

    // One object per reading and a last one with the tally: every line a JSON document of
    // its own, none of them spread over several lines.
    const ToolRun json = tool({"--json", "watch", "--count", "3", "--interval", "20"});
    ASSERT_EQ(json.code, 0) << json.err;
    std::istringstream jsonLines(json.out);
    std::vector<nlohmann::json> documents;
    for (std::string line; std::getline(jsonLines, line);)
        documents.push_back(nlohmann::json::parse(line, nullptr, false));
    ASSERT_EQ(documents.size(), 4u) << json.out;
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(documents[i].contains("Tref")) << documents[i];
        EXPECT_EQ(documents[i]["button"], false) << documents[i];
    }
    // The pace is real time even on the simulated unit: how many ticks a busy machine
    // dropped is its own affair.
    nlohmann::json tally = documents[3];
    EXPECT_TRUE(tally["skipped"].is_number_integer()) << tally;
    tally.erase("skipped");
    EXPECT_EQ(tally,
              nlohmann::json({{"ok", true}, {"readings", 3}, {"answered", 3}, {"ended", "count"}}));
}

}  // namespace
}  // namespace ombrel
