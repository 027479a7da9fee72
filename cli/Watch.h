#pragma once

#include <chrono>
#include <functional>

#include "cli/Outcome.h"
#include "cli/Output.h"
#include "dongle/Clock.h"

namespace ombrel::cli {

class Session;

struct WatchOptions {
    long count = 0;  // 0: until interrupted
    int intervalMs = 400;
};

// How a watch ended and what it did.
struct WatchTally {
    long readings = 0;  // read-outs started
    long answered = 0;  // read-outs the unit answered
    long skipped = 0;   // ticks that came due while a read-out still ran
    bool interrupted = false;
};

// The pace of the continuous query, as the window's timer keeps it: a tick every interval
// on `pacing` from the first one, which comes at once; a tick that comes due while the
// previous reading still runs is dropped, not made up for. Waits in short steps so that
// `stop` (Ctrl-C) ends it soon. Keeps nothing per reading.
WatchTally PaceReadings(Clock& pacing, std::chrono::milliseconds interval, long count,
                        const std::function<bool()>& stop, const std::function<bool()>& read);

// One reading of the watch, printed (or written as a JSON line) and forgotten; true when
// the unit answered.
bool ReadAndReport(Session& session, Output& out);

// `ombrel watch` on a session whose unit is connected or will be: one line per reading on
// standard output (text, or one JSON object per line with --json) and with --json a last
// line with the tally.
Outcome RunWatch(Session& session, Output& out, const WatchOptions& options, Clock& pacing);

}  // namespace ombrel::cli
