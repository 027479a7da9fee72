// Soak run of the continuous query: the main window on the simulated unit, its query ticking
// on the virtual clock as the timer drives it every 400 ms, and the heap in use after every
// 10,000 ticks (about 67 minutes of a technician watching a unit). A long session must stay
// flat. Not a test: it prints figures.
//
//   query_soak [--ticks N] [--keep-records]
//
// --keep-records keeps the simulator's wire transcript as the tests do (the program does
// not), to show what it costs.
#include <QApplication>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/TForm1.h"
#include "app/widgets/SpeedButton.h"
#include "bench/MemoryFigures.h"
#include "dongle/AdapterLayer.h"
#include "dongle/PlatformServices.h"
#include "sim/SimAdapterLibrary.h"
#include "sim/VirtualClock.h"
#include "support/MemoryPreferenceStore.h"

namespace {

using namespace ombrel;
using bench::HeapInUse;
using bench::ResidentKb;

// The desktop without boxes; waits on the virtual clock.
class SoakPlatform final : public PlatformServices {
public:
    explicit SoakPlatform(Clock& clock) : clock_(clock) {}
    void sleepMs(int ms) override { clock_.sleepMs(ms); }
    void processEvents() override {}
    void repaintWhileWaiting() override {}
    LocalDate localDate() override { return {2026, 12, 13}; }
    void beep(Beep) override {}
    bool askYesNo(const std::string&) override { return false; }
    std::optional<std::string> openFileName(const FileDialogSpec&) override { return {}; }
    std::optional<std::string> saveFileName(const FileDialogSpec&) override { return {}; }
    void errorBox(const std::string&) override {}

private:
    Clock& clock_;
};

// What the program's event loop does between two ticks.
void RunEventLoopOnce() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    long ticks = 30000;
    bool keepRecords = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--ticks") == 0 && i + 1 < argc) {
            ticks = std::strtol(argv[++i], nullptr, 10);
        } else if (std::strcmp(argv[i], "--keep-records") == 0) {
            keepRecords = true;
        } else {
            std::fprintf(stderr, "usage: %s [--ticks N] [--keep-records]\n", argv[0]);
            return 2;
        }
    }
    QApplication app(argc, argv);

    sim::VirtualClock clock;
    sim::SimAdapterLibrary lib(clock);
    sim::SimAdapter& adapter = lib.addAdapter();
    adapter.keepRecords(keepRecords);
    AdapterLayer adapters(lib, clock);
    SoakPlatform platform(clock);
    testing::MemoryPreferenceStore preferences;
    QWidget eepromWindow;
    TForm1 form(Environment{adapters, clock, platform, preferences, &eepromWindow});
    form.show();
    form.bbConnectClick();
    form.sbAbfrage->setDownState(true);
    form.sbAbfrageClick();

    auto tick = [&] {
        clock.sleepMs(400);
        form.Timer1Timer();
        RunEventLoopOnce();
    };
    // Warm-up: caches, the log's first blocks, Qt's lazily built parts.
    for (int i = 0; i < 2000; ++i) tick();
    if (!form.state().readout.ok) {
        std::fprintf(stderr, "the query does not read the unit\n");
        return 1;
    }

    std::printf("ticks  heap-in-use-bytes  growth-per-10000-ticks  rss-kB\n");
    const long start = HeapInUse();
    long last = start;
    std::printf("%6d %18ld %23s %7ld\n", 0, start, "-", ResidentKb());
    for (long done = 1; done <= ticks; ++done) {
        tick();
        if (done % 10000 == 0) {
            const long now = HeapInUse();
            std::printf("%6ld %18ld %23ld %7ld\n", done, now, now - last, ResidentKb());
            last = now;
        }
    }
    const double per10k = ticks >= 10000 ? static_cast<double>(last - start) * 10000.0 /
                                               static_cast<double>(ticks - ticks % 10000)
                                         : 0.0;
    std::printf("mean growth: %.0f bytes per 10000 ticks (%s)\n", per10k,
                keepRecords ? "records kept" : "records off, as in the program");
    form.sbAbfrage->setDownState(false);
    form.sbAbfrageClick();
    form.close();
    return 0;
}
