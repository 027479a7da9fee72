// One complete firmware run (232 blocks) against the simulated bootloader on the virtual
// clock: the CPU time it costs us, set against the time the run takes on the line (the
// virtual clock's advance: the bytes at 2400 baud plus the unit's answer times). The run
// should leave the machine idle nearly all of that time.
//
// Two figures: the programming run alone with a plain in-memory log, and the whole update
// command through the real main window (shown on the offscreen platform), with its log,
// trace and one repaint per block.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/PreferenceStore.h"
#include "app/TForm1.h"
#include "dongle/AdapterLayer.h"
#include "dongle/Log.h"
#include "dongle/PlatformServices.h"
#include "firmware/Bootloader.h"
#include "firmware/UpdateCommand.h"
#include "sim/SimAdapterLibrary.h"
#include "sim/SimBootloader.h"
#include "sim/VirtualClock.h"

namespace {

using namespace ombrel;

struct ThreadCpuClock {
    static std::chrono::nanoseconds now() {
        timespec t{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
    }
};

// The log as a list of lines, which is what the window's text control keeps too.
struct LineLog final : Log {
    std::vector<std::string> lines;
    void AppendLog(const std::string& line) override { lines.push_back(line); }
    void ClearLog() override { lines.clear(); }
};

struct NoView final : FlashView {
    void ShowProgress(int, Rgb) override {}
    void SetProgress(int position) override { benchmark::DoNotOptimize(position); }
    void SetWarningBackground(Rgb) override {}
    void RestoreAdapterColours() override {}
    void HideProgress(Rgb) override {}
};

// The desktop as the program has it, but with the file already chosen and no boxes.
class BenchPlatform final : public PlatformServices {
public:
    explicit BenchPlatform(Clock& clock) : clock_(clock) {}
    std::string file;
    void sleepMs(int ms) override { clock_.sleepMs(ms); }
    void processEvents() override {
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    void repaintWhileWaiting() override {}
    LocalDate localDate() override { return {}; }
    void beep(Beep) override {}
    bool askYesNo(const std::string&) override { return true; }
    std::optional<std::string> openFileName(const FileDialogSpec&) override { return file; }
    std::optional<std::string> saveFileName(const FileDialogSpec&) override { return {}; }
    void errorBox(const std::string&) override {}

private:
    Clock& clock_;
};

struct NoPreferences final : PreferenceStore {
    IntValue readInt(const QString&) override { return {}; }
    StringValue readString(const QString&) override { return {}; }
    void writeInt(const QString&, qint32) override {}
    void writeString(const QString&, const QString&) override {}
    void flush() override {}
};

HexRegion FullProgramRegion() {
    HexRegion r;
    InitRegion(0x0000, kRegionSplit - 1, 0xFFFFFFFF, 0xFF, r);
    for (std::size_t a = 0; a < r.buffer.size(); ++a)
        r.buffer[a] = static_cast<std::uint8_t>(a * 13 + 5);
    r.lowest = 0;
    r.highest = kRegionSplit - 1;
    return r;
}

void Report(benchmark::State& state, std::chrono::nanoseconds cpu, Clock::Duration wire) {
    using benchmark::Counter;
    const double cpuMs = std::chrono::duration<double, std::milli>(cpu).count();
    const double wireMs = std::chrono::duration<double, std::milli>(wire).count();
    state.counters["cpu_ms"] = Counter(cpuMs, Counter::kAvgIterations);
    state.counters["wire_ms"] = Counter(wireMs, Counter::kAvgIterations);
    state.counters["cpu_per_wire_pct"] = wireMs > 0 ? 100.0 * cpuMs / wireMs : 0.0;
}

void BM_FlashImageFullRegion(benchmark::State& state) {
    sim::VirtualClock clock;
    sim::SimAdapterLibrary lib{clock};
    AdapterLayer adapters{lib, clock};
    BenchPlatform platform{clock};
    sim::SimAdapter& adapter = lib.addAdapter();
    sim::SimUnit& unit = *adapter.unit();
    const FtHandle handle =
        adapters.OpenAdapter(adapters.ListAdapters(1).at(0).portId, kUpdateBaud);
    const HexRegion image = FullProgramRegion();
    LineLog log;
    NoView view;

    std::chrono::nanoseconds cpu{0};
    Clock::Duration wire{0};
    for (auto _ : state) {
        adapter.clearTranscript();
        unit.setMode(sim::SimUnit::Mode::Update);
        unit.bootloader->enter(unit);
        const auto c0 = ThreadCpuClock::now();
        const Clock::Duration v0 = clock.now();
        const FlashOutcome outcome =
            FlashImage(FlashTools{{adapters, log}, platform, view}, handle, image);
        wire += clock.now() - v0;
        cpu += ThreadCpuClock::now() - c0;
        if (outcome != FlashOutcome::Programmed || unit.bootloader->blocksWritten() == 0) {
            state.SkipWithError("the run did not complete");
            break;
        }
    }
    Report(state, cpu, wire);
}

std::string WriteFirmwareFile() {
    const auto path = std::filesystem::temp_directory_path() /
                      ("ombrel-flash-bench-" + std::to_string(::getpid()) + ".hex");
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (std::uint32_t a = 0; a < kImageEnd; a += 16) {
        unsigned sum = 16 + (a >> 8) + (a & 0xFF);
        char line[64];
        int at = std::snprintf(line, sizeof line, ":10%04X00", static_cast<unsigned>(a));
        for (unsigned i = 0; i < 16; ++i) {
            const unsigned byte = (a * 13 + i * 7 + 5) & 0xFF;
            sum += byte;
            at += std::snprintf(line + at, sizeof line - at, "%02X", byte);
        }
        std::snprintf(line + at, sizeof line - at, "%02X\n", (0u - sum) & 0xFF);
        out << line;
    }
    out << ":00000001FF\n";
    return path.string();
}

void BM_UpdateCommandThroughTheWindow(benchmark::State& state) {
    sim::VirtualClock clock;
    sim::SimAdapterLibrary lib{clock};
    AdapterLayer adapters{lib, clock};
    BenchPlatform platform{clock};
    NoPreferences preferences;
    sim::SimAdapterConfig config;
    config.initialCbusLevels = 0x0C;  // powered, in communication mode
    sim::SimUnit& unit = *lib.addAdapter(config).unit();
    platform.file = WriteFirmwareFile();

    TForm1 form(Environment{adapters, clock, platform, preferences, nullptr});
    form.state().confirm = false;
    form.show();  // the port search selects the adapter
    QCoreApplication::processEvents();

    std::chrono::nanoseconds cpu{0};
    Clock::Duration wire{0};
    for (auto _ : state) {
        unit.setMode(sim::SimUnit::Mode::Communication);
        const int before = unit.bootloader->blocksWritten();
        const auto c0 = ThreadCpuClock::now();
        const Clock::Duration v0 = clock.now();
        form.bbUpdateClick();
        wire += clock.now() - v0;
        cpu += ThreadCpuClock::now() - c0;
        if (unit.bootloader->blocksWritten() != before + 232) {
            state.SkipWithError("the update did not write the whole program region");
            break;
        }
    }
    Report(state, cpu, wire);
    std::filesystem::remove(platform.file);
}

}  // namespace

BENCHMARK(BM_FlashImageFullRegion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpdateCommandThroughTheWindow)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
