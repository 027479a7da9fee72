// The command-line tool on its real adapter path: the libftdi1 backend and the real libftdi1
// over FTDI chips emulated behind the libusb stand-in, which the tool finds first on its
// library path. It knows nothing of the stand-in; the chips come from the environment. Real
// time, like the window's real-path tests: a few connections in all.
#include <gtest/gtest.h>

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

class CliRealPath : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return dir_.path() + "/" + name; }

    ToolRun tool(const std::string& chips, const std::vector<std::string>& args) const {
        return testing::RunTool(
            {"LD_LIBRARY_PATH=" OMBREL_USBEMU_DIR, "OMBREL_USBEMU_CHIPS=" + chips}, args,
            dir_.path());
    }

    testing::TempDir dir_;
};

TEST_F(CliRealPath, ListsTheUnitsAdaptersAndNotTheDualChannelChip) {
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
}

TEST_F(CliRealPath, WritesAndVerifiesSettingsAndFlashesAnImage) {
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

TEST_F(CliRealPath, AdapterProblemsEndWithCodeThreeAndTheFix) {
    const ToolRun none = tool("", {"list"});
    EXPECT_EQ(none.code, 3);
    EXPECT_EQ(none.err, "ombrel: No adapter found.\n");

    const ToolRun refused = tool("FT232R:refused", {"version"});
    EXPECT_EQ(refused.code, 3);
    ASSERT_EQ(refused.errLines().size(), 1u) << refused.err;
    EXPECT_NE(refused.err.find("60-ombrel-dongle.rules"), std::string::npos) << refused.err;
}

}  // namespace
}  // namespace ombrel
