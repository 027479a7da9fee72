// Soak run of `ombrel watch`: the tool's own reading and pacing code on the simulated unit,
// its clock virtual so that 100,000 readings (about 11 hours at 400 ms) take seconds, and
// the heap in use after every 10,000 readings. A watch that runs all day must stay flat.
// Not a test: it prints figures. The readings themselves go to /dev/null.
//
//   watch_soak [--readings N] [--json]
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/MemoryFigures.h"
#include "cli/Session.h"
#include "cli/Watch.h"

namespace {

using namespace ombrel;
using bench::HeapInUse;
using bench::ResidentKb;

}  // namespace

int main(int argc, char** argv) {
    long readings = 100000;
    bool json = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--readings") == 0 && i + 1 < argc) {
            readings = std::strtol(argv[++i], nullptr, 10);
        } else if (std::strcmp(argv[i], "--json") == 0) {
            json = true;
        } else {
            std::fprintf(stderr, "usage: %s [--readings N] [--json]\n", argv[0]);
            return 2;
        }
    }
    if (!std::freopen("/dev/null", "w", stdout)) return 1;

    cli::GlobalOptions options;
    options.simulate = cli::kSimulateWithoutFile;
    options.json = json;
    cli::Session session(options);
    cli::Output out(json);
    out.streamLines();
    if (session.start().failed() || session.connect().failed()) {
        std::fprintf(stderr, "the simulated unit does not connect\n");
        return 1;
    }
    // The pace on the session's own virtual clock: each read-out's wire time counts
    // towards the period, as on a real adapter.
    const auto pace = [&](long count) {
        return cli::PaceReadings(
            session.clock(), std::chrono::milliseconds(400), count, [] { return false; },
            [&] { return cli::ReadAndReport(session, out); });
    };
    // Warm-up: caches and the allocator's first blocks.
    if (pace(2000).answered != 2000) {
        std::fprintf(stderr, "the watch does not read the unit\n");
        return 1;
    }

    std::fprintf(stderr, "readings  heap-in-use-bytes  growth-per-10000-readings  rss-kB\n");
    const long start = HeapInUse();
    long last = start;
    std::fprintf(stderr, "%8d %18ld %26s %7ld\n", 0, start, "-", ResidentKb());
    long skipped = 0;
    for (long done = 0; done + 10000 <= readings; done += 10000) {
        skipped += pace(10000).skipped;
        const long now = HeapInUse();
        std::fprintf(stderr, "%8ld %18ld %26ld %7ld\n", done + 10000, now, now - last,
                     ResidentKb());
        last = now;
    }
    const long measured = readings - readings % 10000;
    std::fprintf(stderr, "mean growth: %.0f bytes per 10000 readings (%s), %ld ticks skipped\n",
                 measured ? static_cast<double>(last - start) * 10000.0 / measured : 0.0,
                 json ? "JSON Lines" : "text", skipped);
    session.finish({});
    return 0;
}
