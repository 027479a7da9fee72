// `ombrel adapters` and `ombrel adapter setup` over the libftdi1 path with emulated chips
// whose EEPROMs come from the environment. Each run is a fresh process with fresh chips.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "cli/ToolProcess.h"
#include "support/TempDir.h"

namespace ombrel {
namespace {

using testing::ToolRun;

// Each test gets its own temporary directory, which is the tool's working directory and holds the
// backups folder.
class CliAdapter : public ::testing::Test {
protected:
    // `chips` is a comma-separated list of chip specs such as "FT232R:factory". The loader path
    // points at the emulation directory, and the spec list reaches the emulation through
    // OMBREL_USBEMU_CHIPS.
    ToolRun tool(const std::string& chips, const std::vector<std::string>& args) const {
        return testing::RunTool(
            {"LD_LIBRARY_PATH=" OMBREL_USBEMU_DIR, "OMBREL_USBEMU_CHIPS=" + chips}, args,
            dir_.path());
    }
    // Creates the folder if needed. The order of the names follows directory_iterator and is
    // unspecified, so callers only index [0] when exactly one file is present.
    std::vector<std::string> backups() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(backupDir()))
            names.push_back(e.path().filename().string());
        return names;
    }
    // A folder of its own: the tool's runs leave their output beside it.
    std::string backupDir() const {
        // create_directories does nothing if the folder already exists, so repeated backupDir()
        // calls within one test are harmless.
        std::filesystem::create_directories(dir_.path("backups"));
        return dir_.path("backups");
    }
    testing::TempDir dir_;
};

// A trailing newline adds no empty last line, and empty text gives an empty vector.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST_F(CliAdapter, ListsEachAdaptersPinsVerdictAndFix) {
    // Four chips in order (factory image, default FT-X, blank EEPROM, bad checksum) give one
    // output line each, in the same order.
    const ToolRun run = tool("FT232R:factory,FTX,FT232R:blank,FTX:badsum", {"adapters"});
    ASSERT_EQ(run.code, 0) << run.err;
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 4u) << run.out;
    // Tab-separated fields: port ID, chip type, serial, bus/device, the CBUS2 and CBUS3 functions,
    // then the verdict with its fix. The same port ID is what the setup tests pass to --port.
    EXPECT_EQ(lines[0],
              "3166202780\tFT232R\tOMB00001\t001/002\tCBUS2=TXDEN\tCBUS3=PWREN\tnot set up "
              "(CBUS2/CBUS3 not I/O) - fix: \"ombrel adapter setup --port 3166202780\"");
    EXPECT_NE(lines[1].find("\tFT-X\tOMB00002\t"), std::string::npos) << lines[1];
    EXPECT_NE(lines[1].find("\tCBUS2=I/O\tCBUS3=I/O\tready"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find("EEPROM blank"), std::string::npos) << lines[2];
    EXPECT_NE(lines[3].find("EEPROM damaged (wrong checksum)"), std::string::npos) << lines[3];

    const ToolRun json = tool("FT232R:factory,FTX", {"--json", "adapters"});
    ASSERT_EQ(json.code, 0) << json.err;
    const auto adapters = json.json()["adapters"];
    ASSERT_EQ(adapters.size(), 2u) << json.out;
    EXPECT_EQ(adapters[0]["verdict"], "not set up");
    EXPECT_EQ(adapters[0]["cbus2"], "TXDEN");
    EXPECT_EQ(adapters[0]["serial"], "OMB00001");
    EXPECT_EQ(adapters[0]["checksum_valid"], true);
    EXPECT_EQ(adapters[1]["verdict"], "ready");
    // An adapter that is ready has an empty fix string rather than a missing key.
    EXPECT_EQ(adapters[1]["fix"], "");
}

TEST_F(CliAdapter, SetupWritesABackupAndChecksWhatItWrote) {
    const std::vector<std::string> setup = {"--port", "3166202780",   "adapter",  "setup",
                                            "--yes",  "--backup-dir", backupDir()};
    // The backup is the whole 256-byte EEPROM image, and its file name starts with "adapter-"
    // followed by the serial.
    const ToolRun done = tool("FT232R:factory", setup);
    EXPECT_EQ(done.code, 0) << done.err;
    EXPECT_NE(done.out.find("Adapter set up: CBUS2 and CBUS3 are I/O; checked."), std::string::npos)
        << done.out;
    ASSERT_EQ(backups().size(), 1u);
    // rfind(prefix, 0) == 0 is a starts-with test.
    EXPECT_EQ(backups()[0].rfind("adapter-OMB00001-", 0), 0u) << backups()[0];
    EXPECT_EQ(std::filesystem::file_size(backupDir() + "/" + backups()[0]), 256u);

    // A plain "FT232R" already has both pins as I/O, so setup exits 0 without writing.
    const ToolRun nothing = tool("FT232R", setup);
    EXPECT_EQ(nothing.code, 0) << nothing.err;
    EXPECT_EQ(nothing.out, "Nothing to do: the adapter is already set up so.\n");

    // A clone chip does not keep what was written, so setup ends with 1, and the error names the
    // backup so the factory image can be brought back.
    const ToolRun clone = tool("FT232R:factory:clone", setup);
    EXPECT_EQ(clone.code, 1);
    EXPECT_NE(clone.err.find("did not keep what was written"), std::string::npos) << clone.err;
    EXPECT_NE(clone.err.find("adapter-OMB00001-"), std::string::npos) << clone.err;

    const ToolRun blank = tool("FT232R:blank", setup);
    EXPECT_EQ(blank.code, 1);
    EXPECT_NE(blank.err.find("is blank"), std::string::npos) << blank.err;

    // Nobody to ask: nothing is written.
    const ToolRun unasked = tool("FT232R:factory", {"--json", "--port", "3166202780", "adapter",
                                                    "setup", "--backup-dir", backupDir()});
    // With no --yes and nothing on standard input, the tool ends with 2 and reports "declined".
    EXPECT_EQ(unasked.code, 2);
    EXPECT_EQ(unasked.json()["result"], "declined") << unasked.out;

    // Without --port, setup is a usage error.
    const ToolRun noPort = tool("FT232R:factory", {"adapter", "setup", "--yes"});
    EXPECT_EQ(noPort.code, 2);
}

// The backup a set-up leaves behind brings the factory image back, and only a whole image of
// this adapter is taken: anything else ends with 2 before the adapter is touched.
TEST_F(CliAdapter, RestoreTakesBackTheBackupAndNothingElse) {
    const ToolRun done = tool("FT232R:factory", {"--port", "3166202780", "adapter", "setup",
                                                 "--yes", "--backup-dir", backupDir()});
    ASSERT_EQ(done.code, 0) << done.err;
    ASSERT_EQ(backups().size(), 1u);
    const std::string backup = backupDir() + "/" + backups()[0];

    const std::vector<std::string> restore = {"--port", "3166202780",   "adapter",  "restore",
                                              "--yes",  "--backup-dir", backupDir()};
    std::vector<std::string> good = restore;
    good.push_back(backup);
    // The restore runs on a plain FT232R, which is already set up, so the factory image in the
    // backup is written over it.
    const ToolRun restored = tool("FT232R", good);
    EXPECT_EQ(restored.code, 0) << restored.err;
    EXPECT_NE(restored.out.find("Backup written back and checked."), std::string::npos)
        << restored.out;

    const std::string shortFile = dir_.path("short.bin");
    const std::string longFile = dir_.path("long.bin");
    const std::string image = testing::ReadAll(backup);
    // A file one byte short (255) and one byte long (257) are both refused, as is a file that does
    // not exist.
    testing::WriteAll(shortFile, image.substr(0, 255));
    testing::WriteAll(longFile, image + "x");
    for (const std::string& file : {shortFile, longFile, dir_.path("missing.bin")}) {
        std::vector<std::string> bad = restore;
        bad.push_back(file);
        const std::size_t before = backups().size();
        const ToolRun refused = tool("FT232R", bad);
        EXPECT_EQ(refused.code, 2) << file;
        EXPECT_NE(refused.err.find("The file is not a valid backup of this adapter."),
                  std::string::npos)
            << file << ": " << refused.err;
        // The number of files in the backup folder does not change after a refused restore.
        EXPECT_EQ(backups().size(), before) << file;
    }
}

}  // namespace
}  // namespace ombrel
