// Setting an adapter up, and putting a backup back, on the simulated adapter.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "dongle/AdapterSetup.h"
#include "dongle/Connection.h"
#include "dongle/Log.h"
#include "sim/SimAdapterLibrary.h"
#include "sim/VirtualClock.h"
#include "support/FakePlatform.h"
#include "support/TempDir.h"

namespace ombrel {
namespace {

using sim::EepromContents;
using testing::TempDir;

class LinesLog final : public Log {
public:
    void AppendLog(const std::string& line) override { lines.push_back(line); }
    void ClearLog() override { lines.clear(); }
    std::vector<std::string> lines;
};

constexpr std::uint32_t kPortId = 3166202780u;  // words 0x43/0x44 = 0x1234/0x5678

std::vector<std::uint8_t> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class AdapterSetupTest : public ::testing::Test {
protected:
    sim::VirtualClock clock;
    sim::SimAdapterLibrary lib{clock};
    AdapterLayer layer{lib, clock};
    TempDir dir;

    sim::SimAdapter& plug(FtDeviceType type, EepromContents contents, bool clone = false) {
        sim::SimAdapterConfig c;
        c.type = type;
        c.usbProduct = type == FtDeviceType::FTX ? 0x6015 : 0x6001;
        c.eeprom.contents = contents;
        c.eeprom.clone = clone;
        c.eeprom.serial = "A7K3";
        return lib.addAdapter(c);
    }
    SetupRequest request() const {
        SetupRequest r;
        r.portId = kPortId;
        r.backupFolder = dir.path();
        r.timestamp = "20240131-235959";
        return r;
    }
    // Connects as the window and the tool do; true when the unit answered.
    bool connects() {
        const FtHandle h = layer.OpenAdapter(kPortId, 2400);
        if (!h) return false;
        testing::FakePlatform platform{clock};
        LinesLog log;
        const ConnectOutcome outcome = ConnectUnit({layer, platform, log, h}, false);
        layer.CloseAdapter(h);
        return outcome.result == ConnectResult::Connected;
    }
};

TEST_F(AdapterSetupTest, AFactoryAdapterIsSetUpAndThenConnects) {
    for (FtDeviceType type : {FtDeviceType::FT232R, FtDeviceType::FTX}) {
        SCOPED_TRACE(type == FtDeviceType::FTX ? "FT-X" : "FT232R");
        sim::SimAdapterLibrary fresh{clock};
        AdapterLayer adapters{fresh, clock};
        sim::SimAdapterConfig c;
        c.type = type;
        c.eeprom.contents = EepromContents::Factory;
        c.eeprom.serial = "A7K3";
        sim::SimAdapter& a = fresh.addAdapter(c);
        const auto factory = a.eeprom().image();

        const SetupOutcome out = SetUpAdapter(adapters, request());
        ASSERT_EQ(out.result, SetupResult::Done);
        EXPECT_EQ(out.before.verdict, AdapterVerdict::NotSetUp);
        EXPECT_EQ(out.after.verdict, AdapterVerdict::Ready);
        EXPECT_EQ(out.after.serial, "A7K3");
        EXPECT_EQ(out.backupPath, dir.path("adapter-A7K3-20240131-235959.bin"));
        const std::vector<std::uint8_t> backup = FileBytes(out.backupPath);
        EXPECT_EQ(backup, std::vector<std::uint8_t>(factory.begin(), factory.end()));

        // Only the pin bytes and the checksum differ from the backup.
        std::vector<unsigned> differing;
        for (unsigned i = 0; i < 256; ++i)
            if (a.eeprom().image()[i] != backup[i]) differing.push_back(i);
        if (type == FtDeviceType::FTX) {
            EXPECT_EQ(differing, (std::vector<unsigned>{0x1C, 0x1D, 0xFE, 0xFF}));
            EXPECT_EQ(a.eeprom().writes(), (std::vector<unsigned>{0x0E, 0x7F}));
        } else {
            EXPECT_EQ(differing.front(), 0x15u);
            EXPECT_GE(differing.back(), 0x7Eu);
            EXPECT_LE(differing.size(), 3u);
            EXPECT_EQ(a.eeprom().writes(), (std::vector<unsigned>{0x0A, 0x3F}));
        }
        // Same chip, same port ID.
        ASSERT_EQ(adapters.ListAdapters(10).size(), 1u);
        EXPECT_EQ(adapters.ListAdapters(10).front().portId, kPortId);
    }
}

TEST_F(AdapterSetupTest, TheNewPinsTakeEffectOnlyAfterTheReset) {
    sim::SimAdapter& a = plug(FtDeviceType::FT232R, EepromContents::Factory);
    EXPECT_FALSE(connects()) << "a factory adapter cannot switch the unit";
    // The words written by hand, without a reset: the pins keep their old functions.
    const FtHandle h = layer.OpenAdapter(kPortId, 2400);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(layer.WriteEepromWord(h, 0x0A, 0xAA23), FtStatus::Ok);
    layer.CloseAdapter(h);
    EXPECT_FALSE(connects());
    a.pullOut();
    a.plugIn();
    EXPECT_FALSE(connects()) << "the checksum is still the old one: the chip ignores its EEPROM";

    const SetupOutcome out = SetUpAdapter(layer, request());
    EXPECT_EQ(out.result, SetupResult::NotUsable) << "bad checksum: nothing patched";
}

TEST_F(AdapterSetupTest, RefusesWhatMustNotBePatched) {
    struct Case {
        EepromContents contents;
        SetupResult result;
    };
    for (const Case& c : {Case{EepromContents::SetUp, SetupResult::NothingToDo},
                          Case{EepromContents::Blank, SetupResult::NotUsable},
                          Case{EepromContents::BadChecksum, SetupResult::NotUsable}}) {
        sim::SimAdapterLibrary fresh{clock};
        AdapterLayer adapters{fresh, clock};
        sim::SimAdapterConfig config;
        config.eeprom.contents = c.contents;
        sim::SimAdapter& a = fresh.addAdapter(config);
        const SetupOutcome out = SetUpAdapter(adapters, request());
        EXPECT_EQ(out.result, c.result);
        EXPECT_TRUE(a.eeprom().writes().empty());
        EXPECT_TRUE(out.backupPath.empty());
        EXPECT_EQ(fresh.openHandles(), 0u);
    }
    lib.addOtherChip();
    EXPECT_EQ(SetUpAdapter(layer, request()).result, SetupResult::NotFound);
}

TEST_F(AdapterSetupTest, NoBackupNoWriteAndNoMeansNo) {
    sim::SimAdapter& a = plug(FtDeviceType::FT232R, EepromContents::Factory);
    SetupRequest r = request();
    r.backupFolder = dir.path("missing/folder");
    EXPECT_EQ(SetUpAdapter(layer, r).result, SetupResult::BackupFailed);
    EXPECT_TRUE(a.eeprom().writes().empty());

    r = request();
    std::vector<unsigned> asked;
    r.confirm = [&](const AdapterEepromReport& report, const std::vector<unsigned>& words) {
        EXPECT_EQ(report.verdict, AdapterVerdict::NotSetUp);
        asked = words;
        return false;
    };
    const SetupOutcome out = SetUpAdapter(layer, r);
    EXPECT_EQ(out.result, SetupResult::Declined);
    EXPECT_EQ(asked, (std::vector<unsigned>{0x0A, 0x3F}));
    EXPECT_TRUE(a.eeprom().writes().empty());
    EXPECT_FALSE(out.backupPath.empty()) << "the backup comes before the question";
    EXPECT_EQ(lib.openHandles(), 0u);
}

TEST_F(AdapterSetupTest, ACloneThatKeepsItsOldContentsIsCaught) {
    sim::SimAdapter& a = plug(FtDeviceType::FT232R, EepromContents::Factory, true);
    const SetupOutcome out = SetUpAdapter(layer, request());
    EXPECT_EQ(out.result, SetupResult::DidNotStick);
    EXPECT_EQ(a.eeprom().writes(), (std::vector<unsigned>{0x0A, 0x3F}));
    EXPECT_EQ(out.after.verdict, AdapterVerdict::NotSetUp);
    EXPECT_TRUE(std::filesystem::exists(out.backupPath));
    EXPECT_EQ(lib.openHandles(), 0u);
}

TEST_F(AdapterSetupTest, PulledOutDuringTheWriteThenRestoredFromTheBackup) {
    sim::SimAdapter& a = plug(FtDeviceType::FT232R, EepromContents::Factory);
    const auto factory = a.eeprom().image();
    // Listing (open, two reads, close), opening (the same, then open and line set-up), the
    // 128 word reads: the pull-out strikes at the second EEPROM write.
    const int before = a.libraryCalls();
    (void)layer.ListAdapters(10);
    const int listing = a.libraryCalls() - before;
    a.pullOutAtCall(listing + 1 + 4 + 128 + 2);

    const SetupOutcome out = SetUpAdapter(layer, request());
    EXPECT_EQ(out.result, SetupResult::WriteFailed);
    EXPECT_EQ(out.failedWord, 0x3Fu);
    EXPECT_EQ(a.eeprom().image()[0x15], 0xAA) << "the first word made it, the checksum did not";
    EXPECT_TRUE(std::filesystem::exists(out.backupPath));
    EXPECT_EQ(lib.openHandles(), 0u);

    a.plugIn();
    std::ifstream in(out.backupPath, std::ios::binary);
    AdapterEepromImage backup{};
    in.read(reinterpret_cast<char*>(backup.data()), backup.size());
    SetupRequest r = request();
    r.timestamp = "20240201-000000";
    r.restore = backup;
    const SetupOutcome restored = SetUpAdapter(layer, r);
    EXPECT_EQ(restored.result, SetupResult::Done);
    EXPECT_EQ(a.eeprom().image(), factory);
    EXPECT_EQ(restored.before.verdict, AdapterVerdict::BadChecksum);

    // A backup of another chip does not go onto this one.
    AdapterEepromImage other = backup;
    SetEepromWord(other, 0x43, 0x4321);
    r.restore = other;
    EXPECT_EQ(SetUpAdapter(layer, r).result, SetupResult::WrongBackup);
}

TEST_F(AdapterSetupTest, TheCheckReadsTheWholeImage) {
    plug(FtDeviceType::FTX, EepromContents::Factory);
    const std::vector<AdapterEntry> listed = layer.ListAdapters(10, nullptr, true);
    ASSERT_EQ(listed.size(), 1u);
    ASSERT_TRUE(listed[0].cbusWord.has_value());
    EXPECT_EQ(*listed[0].cbusWord, 0x0509);
    const AdapterCheck check = CheckAdapter(layer, listed[0]);
    EXPECT_EQ(check.status, FtStatus::Ok);
    EXPECT_EQ(check.report.verdict, AdapterVerdict::NotSetUp);
    EXPECT_EQ(check.report.serial, "A7K3");
    EXPECT_EQ(CbusFunctionName(check.report.chip, check.report.cbus2), "TXDEN");
    EXPECT_EQ(CbusFunctionName(check.report.chip, check.report.cbus3), "SLEEP");
}

}  // namespace
}  // namespace ombrel
