// The command-line tool on its real adapter paths, each over FTDI chips emulated below the
// library the backend talks to: the libftdi1 backend and the real libftdi1 over the libusb
// stand-in, which the tool finds first on its library path; and the D2XX backend over the
// emulated D2XX library that OMBREL_D2XX_LIBRARY names. The tool knows nothing of either
// emulation; the chips come from the environment. Real time, like the window's real-path
// tests: a few connections in all.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/ToolProcess.h"
#include "support/HexRecords.h"
#include "support/TempDir.h"

namespace ombrel {
namespace {

using testing::HexRecord;
using testing::ToolRun;
using testing::WriteAll;

// One real adapter path: how the tool is pointed at it and its chips, and the line it gives
// for an adapter it may not open.
struct Backend {
    const char* name;
    std::vector<std::string> (*environment)(const std::string& chips);
    std::vector<std::string> options;
    const char* refusedText;
    const char* refusedCause;  // in `list --json`
};

const Backend kLibFtdi{"libftdi",
                       [](const std::string& chips) {
                           return std::vector<std::string>{"LD_LIBRARY_PATH=" OMBREL_USBEMU_DIR,
                                                           "OMBREL_USBEMU_CHIPS=" + chips};
                       },
                       {},
                       "60-ombrel-dongle.rules",
                       "access denied"};
const Backend kD2xx{"d2xx",
                    [](const std::string& chips) {
                        return std::vector<std::string>{
                            "OMBREL_D2XX_LIBRARY=" OMBREL_D2XX_EMULATION,
                            "OMBREL_D2XX_CHIPS=" + chips};
                    },
                    {"--backend", "d2xx"},
                    "is in use by another program",
                    "busy"};

// Names the backend in the listed test cases instead of its bytes.
void PrintTo(const Backend& backend, std::ostream* out) {
    *out << backend.name;
}

class CliRealPath : public ::testing::TestWithParam<Backend> {
protected:
    std::string path(const std::string& name) const { return dir_.path() + "/" + name; }

    ToolRun tool(const std::string& chips, std::vector<std::string> args) const {
        args.insert(args.begin(), GetParam().options.begin(), GetParam().options.end());
        return testing::RunTool(GetParam().environment(chips), args, dir_.path());
    }

    testing::TempDir dir_;
};

TEST_P(CliRealPath, ListsTheUnitsAdaptersAndNotTheDualChannelChip) {
    const ToolRun list = tool("FT2232,FT232R,FTX", {"list"});
    ASSERT_EQ(list.code, 0) << list.err;
    const std::vector<std::string> lines = [&] {
        std::vector<std::string> found;
        std::istringstream in(list.out);
        for (std::string line; std::getline(in, line);) found.push_back(line);
        return found;
    }();
    ASSERT_EQ(lines.size(), 2u) << list.out;
    EXPECT_NE(lines[0].find("\tFT232R"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("\tFT-X"), std::string::npos) << lines[1];

    // The second adapter by its port ID: the FT-X's unit answers.
    const std::string port = lines[1].substr(0, lines[1].find('\t'));
    const ToolRun version = tool("FT2232,FT232R,FTX", {"--port", port, "version"});
    EXPECT_EQ(version.code, 0) << version.err;
    EXPECT_NE(version.out.find("ID:5001"), std::string::npos) << version.out;

    // -v shows the traffic on a real adapter too: the identity request and its echo.
    const ToolRun traced = tool("FT232R", {"-v", "version"});
    ASSERT_EQ(traced.code, 0) << traced.err;
    EXPECT_NE(("\n" + traced.err).find("\n> f0 ff ef\n"), std::string::npos) << traced.err;
    EXPECT_NE(traced.err.find("\n< f0 ff ef"), std::string::npos) << traced.err;
}

TEST_P(CliRealPath, WritesAndVerifiesSettingsAndFlashesAnImage) {
    WriteAll(path("station.ini"),
             "[settings]\r\nVersion=532\r\nOutput=0\r\nOn=200\r\nOff=195\r\nDynTime=150\r\n"
             "LED1Logic=1\r\nLED2Logic=2\r\nLED3Logic=4\r\nVibration=0\r\nLED1Bright=2\r\n"
             "LED2Bright=2\r\nLED3Bright=2\r\nFlashTime=50\r\nLG1=127\r\nLG2=0\r\n"
             "Reaction=2\r\nLegend=Station\r\n");
    const ToolRun write = tool("FT232R", {"--json", "write", path("station.ini")});
    ASSERT_EQ(write.code, 0) << write.err;
    EXPECT_EQ(write.json()["differing"], 0) << write.out;

    WriteAll(path("fw.hex"), HexRecord(0x00, 0x0000, {1, 2, 3, 4}) + "\n" +
                                 HexRecord(0x00, 0x0080, {5, 6}) + "\n:00000001FF\n");
    const ToolRun flash = tool("FT232R", {"-q", "flash", "--yes", path("fw.hex")});
    EXPECT_EQ(flash.code, 0) << flash.err;
    EXPECT_EQ(flash.out, "Programming successful!\n");
}

TEST_P(CliRealPath, AdapterProblemsEndWithCodeThreeAndTheFix) {
    const ToolRun none = tool("", {"list"});
    EXPECT_EQ(none.code, 3);
    EXPECT_EQ(none.err, "ombrel: No adapter found.\n");

    const ToolRun refused = tool("FT232R:refused", {"version"});
    EXPECT_EQ(refused.code, 3);
    ASSERT_EQ(refused.errLines().size(), 1u) << refused.err;
    EXPECT_NE(refused.err.find(GetParam().refusedText), std::string::npos) << refused.err;

    // Beside an adapter it can open, the list names the refused one and why, and says the fix.
    const ToolRun listed = tool("FTX,FT232R:refused", {"--json", "list"});
    EXPECT_EQ(listed.code, 0) << listed.err;
    EXPECT_EQ(listed.json()["adapters"].size(), 1u) << listed.out;
    ASSERT_EQ(listed.json()["refused"].size(), 1u) << listed.out;
    EXPECT_EQ(listed.json()["refused"][0]["cause"], GetParam().refusedCause) << listed.out;
    EXPECT_NE(listed.err.find(GetParam().refusedText), std::string::npos) << listed.err;
}

INSTANTIATE_TEST_SUITE_P(Backends, CliRealPath, ::testing::Values(kLibFtdi, kD2xx),
                         [](const ::testing::TestParamInfo<Backend>& info) {
                             return std::string(info.param.name);
                         });

// A station over the real libftdi1 path: four emulated chips flashed at once, each by its own
// worker in its own libusb context. The second chip is pulled out at its tenth write, in the
// middle of the image's blocks: it fails alone, with its own code and line, and the others
// program all sixteen blocks. Real time: the four run side by side, so it takes one flash.
TEST(CliStationRealPath, FlashOnEveryChipAndOnePulledOutFailsAlone) {
    testing::TempDir dir;
    std::string hex;
    for (int at = 0; at < 16 * 64; at += 16)
        hex += HexRecord(0x00, static_cast<std::uint16_t>(at),
                         std::vector<std::uint8_t>(16, static_cast<std::uint8_t>(at / 64))) +
               "\n";
    WriteAll(dir.path() + "/fw.hex", hex + ":00000001FF\n");
    const ToolRun run = testing::RunTool(
        {"LD_LIBRARY_PATH=" OMBREL_USBEMU_DIR,
         "OMBREL_USBEMU_CHIPS=FT232R,FT232R:pulled@10,FT232R,FTX"},
        {"--json", "--port", "all", "flash", "--yes", dir.path() + "/fw.hex"}, dir.path());
    const nlohmann::json doc = run.json();
    ASSERT_TRUE(doc.is_object()) << run.out << run.err;
    ASSERT_EQ(doc["adapters"].size(), 4u) << run.out;
    EXPECT_EQ(run.code, doc["adapters"][1]["code"]) << run.err;
    // libftdi1's listing has no serials: each comes from its adapter's own EEPROM.
    std::set<std::string> serials;
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const nlohmann::json& entry = doc["adapters"][i];
        if (entry["serial"].is_string()) serials.insert(entry["serial"].get<std::string>());
        if (i == 1) {
            EXPECT_EQ(entry["ok"], false);
            EXPECT_NE(entry["code"], 0);
            EXPECT_LT(entry["data"]["blocks"], 16) << entry;
        } else {
            EXPECT_EQ(entry["ok"], true) << entry;
            EXPECT_EQ(entry["data"]["blocks"], 16) << entry;
            EXPECT_EQ(entry["message"], "");
        }
    }
    EXPECT_EQ(serials, (std::set<std::string>{"OMB00001", "OMB00002", "OMB00003", "OMB00004"}));
    EXPECT_NE(run.err.find("1 of 4 adapters failed, first " +
                           std::to_string(doc["adapters"][1]["port"].get<std::uint32_t>())),
              std::string::npos)
        << run.err;
}

// Runs the tool with stdout into `outPath` and sends it SIGINT once each of `adapters` has
// reported its third block on stderr, so the Ctrl-C always falls in the middle of the
// blocks however slow the machine is. Both waits are bounded (a tool that outlives its Ctrl-C
// by a minute is killed); the exit status.
int InterruptInTheMiddleOfTheBlocks(const std::vector<std::string>& environment,
                                    const std::vector<std::string>& arguments,
                                    const std::string& outPath, std::size_t adapters) {
    int errPipe[2];
    if (pipe(errPipe) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        for (const std::string& variable : environment) putenv(strdup(variable.c_str()));
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, 1);
        dup2(errPipe[1], 2);
        close(errPipe[0]);
        std::vector<char*> argv{const_cast<char*>(OMBREL_TOOL)};
        for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(OMBREL_TOOL, argv.data());
        _exit(127);
    }
    close(errPipe[1]);
    std::set<std::string> inTheMiddle;
    std::string pending;
    bool interrupted = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    for (;;) {
        pollfd readable{errPipe[0], POLLIN, 0};
        if (poll(&readable, 1, 1000) < 0 && errno != EINTR) break;
        if (readable.revents & (POLLIN | POLLHUP)) {
            char chunk[512];
            const ssize_t got = read(errPipe[0], chunk, sizeof chunk);
            if (got <= 0) break;
            pending.append(chunk, static_cast<std::size_t>(got));
            for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
                const std::string line = pending.substr(0, end);
                pending.erase(0, end + 1);
                if (line.find("Block 2 of") != std::string::npos)
                    inTheMiddle.insert(line.substr(0, line.find(':')));
            }
        }
        if (!interrupted &&
            (inTheMiddle.size() == adapters || std::chrono::steady_clock::now() > deadline)) {
            kill(pid, SIGINT);
            interrupted = true;
        }
        if (std::chrono::steady_clock::now() > deadline + std::chrono::seconds(60))
            kill(pid, SIGKILL);
    }
    close(errPipe[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

// Ctrl-C while every unit is in the middle of its blocks: each one stops, ends with 1, and
// says its firmware may be incomplete, in the output and in the station log.
TEST(CliStationRealPath, CtrlCStopsEveryWorkerAndSaysWhatEachUnitIsLeftWith) {
    testing::TempDir dir;
    std::string hex;
    for (int at = 0; at < 16 * 64; at += 16)
        hex += HexRecord(0x00, static_cast<std::uint16_t>(at), std::vector<std::uint8_t>(16, 7)) +
               "\n";
    WriteAll(dir.path() + "/fw.hex", hex + ":00000001FF\n");
    const int status = InterruptInTheMiddleOfTheBlocks(
        {"LD_LIBRARY_PATH=" OMBREL_USBEMU_DIR, "OMBREL_USBEMU_CHIPS=FT232R,FT232R,FTX"},
        {"--port", "all", "--log", dir.path() + "/station.log", "flash", "--yes",
         dir.path() + "/fw.hex"},
        dir.path() + "/out", 3);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const std::string left =
        "failed 1: Interrupted (Ctrl-C): the firmware may be incomplete; flash it again.";
    std::istringstream out(testing::ReadAll(dir.path() + "/out"));
    int adapters = 0;
    for (std::string line; std::getline(out, line);) {
        if (line.find("failed") == std::string::npos) continue;
        EXPECT_NE(line.find(": " + left), std::string::npos) << line;
        ++adapters;
    }
    EXPECT_EQ(adapters, 3);
    std::istringstream log(testing::ReadAll(dir.path() + "/station.log"));
    int records = 0;
    for (std::string line; std::getline(log, line); ++records) {
        const nlohmann::json record = nlohmann::json::parse(line, nullptr, false);
        EXPECT_EQ(record["result"], "interrupted") << line;
        EXPECT_EQ(record["message"],
                  "Interrupted (Ctrl-C): the firmware may be incomplete; flash it again.")
            << line;
    }
    EXPECT_EQ(records, 3);
}

// `info` reads its two counts last, the update count after the calibrations: an adapter
// pulled out at the ninth frame (the update count's) leaves one count read and one not, and
// a count missing is a unit that did not answer, however much else came back.
TEST(CliRealPathInfo, AnUpdateCountThatNeverCameEndsWithFour) {
    testing::TempDir dir;
    const ToolRun run = testing::RunTool(
        {"LD_LIBRARY_PATH=" OMBREL_USBEMU_DIR, "OMBREL_USBEMU_CHIPS=FT232R:pulled@9"},
        {"--json", "info"}, dir.path());
    EXPECT_EQ(run.code, 4) << run.err;
    EXPECT_EQ(run.json()["calibrations"], 1) << run.out;
    EXPECT_TRUE(run.json()["updates"].is_null()) << run.out;
}

// The environment chooses D2XX as --backend does; without the library the tool says so in
// one line and ends as without an adapter; an unknown backend is a usage error.
TEST(CliD2xx, ChosenByTheEnvironmentAndMissingTheLibrary) {
    testing::TempDir dir;
    // The unit behind the FT-X, read out, past the dual-channel chip.
    const ToolRun chosen =
        testing::RunTool({"OMBREL_BACKEND=d2xx", "OMBREL_D2XX_LIBRARY=" OMBREL_D2XX_EMULATION,
                          "OMBREL_D2XX_CHIPS=FT2232,FTX"},
                         {"--json", "read"}, dir.path());
    ASSERT_EQ(chosen.code, 0) << chosen.err;
    EXPECT_EQ(chosen.json()["ok"], true) << chosen.out;
    EXPECT_EQ(chosen.json()["identity"]["id"], 5001) << chosen.out;

    for (const std::vector<std::string>& how :
         {std::vector<std::string>{"OMBREL_BACKEND=d2xx"}, std::vector<std::string>{}}) {
        std::vector<std::string> environment = how;
        environment.push_back("OMBREL_D2XX_LIBRARY=/nonexistent/libftd2xx.so");
        const std::vector<std::string> args =
            how.empty() ? std::vector<std::string>{"--backend", "d2xx", "read"}
                        : std::vector<std::string>{"read"};
        const ToolRun missing = testing::RunTool(environment, args, dir.path());
        EXPECT_EQ(missing.code, 3);
        EXPECT_EQ(missing.err,
                  "ombrel: The FTDI D2XX driver is not installed (get it from "
                  "https://ftdichip.com/drivers/d2xx-drivers/).\n");
        EXPECT_EQ(missing.out, "");
    }

    const ToolRun unknown = testing::RunTool({"OMBREL_BACKEND=usb"}, {"list"}, dir.path());
    EXPECT_EQ(unknown.code, 2);
    EXPECT_EQ(unknown.err, "ombrel: Unknown adapter backend \"usb\" (possible: libftdi, d2xx).\n");
}

}  // namespace
}  // namespace ombrel
