// The libusb stand-in and the real libftdi1 used from several threads at once, as a
// station's workers use them: each worker with its own backend, its own libusb contexts and
// clock, opening its adapter by bus and address. libusb's rules are checked throughout;
// built with ThreadSanitizer by scripts/tsan.sh.
#include <gtest/gtest.h>
#include <libusb.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "cli/Session.h"
#include "cli/StationAdapterLibrary.h"
#include "dongle/AdapterLayer.h"
#include "dongle/LibFtdiBackend.h"
#include "dongle/PortId.h"
#include "dongle/RealBackend.h"
#include "sim/DeliveredUnit.h"
#include "sim/usb/UsbEmulator.h"

namespace ombrel {
namespace {

class StandInParallel : public ::testing::Test {
protected:
    void SetUp() override {
        emulator.removeAllChips();
        emulator.clearBrokenRules();
        emulator.onRuleBroken([](const std::string&) {});  // recorded, checked below
    }
    void TearDown() override {
        EXPECT_EQ(emulator.openHandles(), 0) << "a handle was left open";
        EXPECT_EQ(emulator.liveContexts(), 0) << "a libusb session was left running";
        emulator.removeAllChips();
    }

    usbemu::Emulator& emulator = *ombrel_usbemu();
};

// Eight adapters, listed once, then eight workers connect their units at the same time,
// read them out and let them go. Every unit answers, and no rule of libusb is broken.
TEST_F(StandInParallel, WorkersConnectEveryUnitAtOnceWithoutBreakingARule) {
    constexpr int kChips = 8;
    for (int i = 0; i < kChips; ++i) {
        usbemu::ChipSetup setup;
        setup.kind = i % 2 ? usbemu::ChipKind::FTX : usbemu::ChipKind::FT232R;
        setup.line.eepromWord43 = static_cast<std::uint16_t>(0x1234 + i);
        setup.serial = "OMB0000" + std::to_string(i + 1);
        usbemu::Chip& chip = emulator.addChip(setup);
        chip.line().keepRecords(false);
        sim::SetUpAsDelivered(*chip.line().unit());
    }
    std::vector<AdapterEntry> listed;
    {
        SteadyClock clock;
        LibFtdiBackend lister(clock);
        AdapterLayer layer(lister, clock);
        listed = layer.ListAdapters(50);
    }
    ASSERT_EQ(listed.size(), static_cast<std::size_t>(kChips));

    std::mutex contexts;
    const std::atomic<bool> stop{false};
    std::vector<std::unique_ptr<cli::Session>> sessions;
    for (const AdapterEntry& entry : listed) {
        cli::GlobalOptions options;
        options.port = std::to_string(entry.portId);
        auto clock = std::make_unique<SteadyClock>();
        auto library = std::make_unique<cli::StationAdapterLibrary>(
            std::make_unique<LibFtdiBackend>(*clock), entry.location, contexts, stop);
        sessions.push_back(
            std::make_unique<cli::Session>(options, std::move(clock), std::move(library)));
    }
    std::vector<cli::Outcome> outcomes(sessions.size());
    std::vector<std::thread> workers;
    for (std::size_t i = 0; i < sessions.size(); ++i)
        workers.emplace_back([&, i] {
            cli::Session& session = *sessions[i];
            cli::Outcome outcome = session.start();
            if (!outcome.failed()) outcome = session.connect();
            outcomes[i] = session.finish(outcome);
        });
    for (std::thread& worker : workers) worker.join();
    for (std::size_t i = 0; i < sessions.size(); ++i) {
        SCOPED_TRACE(listed[i].location);
        EXPECT_FALSE(outcomes[i].failed()) << outcomes[i].message;
        ASSERT_TRUE(sessions[i]->identity().has_value());
        EXPECT_EQ(sessions[i]->identity()->unitId(), 5001);
        EXPECT_EQ(sessions[i]->portId(), listed[i].portId);
    }
    sessions.clear();
    for (const std::string& rule : emulator.brokenRules()) ADD_FAILURE() << rule;
}

// A program that starts and ends libusb sessions in several threads without keeping them
// one after another is told so.
TEST_F(StandInParallel, RacingInitAndExitIsABrokenRule) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int round = 0; round < 20; ++round) {
                libusb_context* ctx = nullptr;
                libusb_init(&ctx);
                libusb_exit(ctx);
            }
        });
    for (std::thread& t : threads) t.join();
    bool reported = false;
    for (const std::string& rule : emulator.brokenRules())
        reported = reported || rule.find("while another thread is in libusb_init or libusb_exit") !=
                                   std::string::npos;
    EXPECT_TRUE(reported);
    emulator.clearBrokenRules();
}

}  // namespace
}  // namespace ombrel
