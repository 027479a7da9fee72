// `watch`: the continuous query, one line per reading, until Ctrl-C (or --count readings).
#include <CLI/CLI.hpp>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <memory>

#include "cli/Commands.h"
#include "cli/Watch.h"
#include "dongle/Text.h"
#include "settings/ReadoutRun.h"

namespace ombrel::cli {
namespace {

volatile std::sig_atomic_t interrupted = 0;

extern "C" void OnInterrupt(int) {
    interrupted = 1;
}

// Restores the previous Ctrl-C handling however the run ends.
class InterruptCatcher {
public:
    InterruptCatcher() {
        interrupted = 0;
        previous_ = std::signal(SIGINT, OnInterrupt);
    }
    ~InterruptCatcher() { std::signal(SIGINT, previous_); }
    InterruptCatcher(const InterruptCatcher&) = delete;
    InterruptCatcher& operator=(const InterruptCatcher&) = delete;

private:
    void (*previous_)(int);
};

}  // namespace

bool ReadAndReport(Session& session, Output& out) {
    // The log is kept for a failure's message; a watch must not let it grow reading by
    // reading.
    session.log().ClearLog();
    const ReadoutOutcome read = ReadOutSettings(session.link(), {});
    if (!read.ok) {
        std::fprintf(stderr, "%s\n", NoAnswerText().c_str());
        out.record(nullptr);
        return false;
    }
    const ReadoutReply reply = read.reply();
    const bool button = reply.StatusBit(ReadoutReply::kStatusButton);
    const bool output = reply.StatusBit(ReadoutReply::kStatusOutput);
    out.line("T=" + std::to_string(reply.T()) + " Tref=" + std::to_string(reply.Tref()) +
             " Ton=" + std::to_string(reply.Ton()) + " Toff=" + std::to_string(reply.Toff()) +
             " button=" + (button ? "1" : "0") + " output=" + (output ? "1" : "0"));
    std::fflush(stdout);
    out.record(Json{{"T", reply.T()},
                    {"Tref", reply.Tref()},
                    {"Ton", reply.Ton()},
                    {"Toff", reply.Toff()},
                    {"button", button},
                    {"output", output}});
    return true;
}

WatchTally PaceReadings(Clock& pacing, std::chrono::milliseconds interval, long count,
                        const std::function<bool()>& stop, const std::function<bool()>& read) {
    // Short steps, so Ctrl-C ends a long interval soon.
    constexpr Clock::Duration kStep = std::chrono::milliseconds(20);
    WatchTally tally;
    Clock::Duration due = pacing.now();
    while (count == 0 || tally.readings < count) {
        if (tally.readings > 0) {
            due += interval;
            // Ticks that came due during the last reading are dropped; the next one keeps
            // the beat.
            const Clock::Duration now = pacing.now();
            while (interval > Clock::Duration::zero() && due < now) {
                due += interval;
                ++tally.skipped;
            }
        }
        while (!stop() && pacing.now() < due) pacing.sleepFor(std::min(kStep, due - pacing.now()));
        if (stop()) {
            tally.interrupted = true;
            break;
        }
        ++tally.readings;
        if (read()) ++tally.answered;
    }
    return tally;
}

Outcome RunWatch(Session& session, Output& out, const WatchOptions& options, Clock& pacing) {
    out.streamLines();
    if (options.count < 0 || options.intervalMs < 0)
        return Failure(ExitCode::BadInput, _("--count und --interval dürfen nicht negativ sein."));
    if (Outcome connected = session.connect(); connected.failed()) return connected;
    const InterruptCatcher catcher;
    const WatchTally tally = PaceReadings(
        pacing, std::chrono::milliseconds(options.intervalMs), options.count,
        [] { return interrupted != 0; }, [&] { return ReadAndReport(session, out); });
    out.set("readings", tally.readings);
    out.set("answered", tally.answered);
    out.set("skipped", tally.skipped);
    out.set("ended", tally.interrupted ? "interrupted" : "count");
    if (tally.answered == 0 && tally.readings > 0)
        return Failure(ExitCode::NoAnswer, NoAnswerText());
    return {};
}

Command RegisterWatch(CLI::App& app) {
    auto options = std::make_shared<WatchOptions>();
    CLI::App* sub =
        app.add_subcommand("watch", _("Laufende Abfrage: Pegel und Zustand je Zeile, bis Strg-C"));
    sub->add_option("--count", options->count, _("Nach so vielen Abfragen enden (0: nie)"));
    sub->add_option("--interval", options->intervalMs,
                    _("Abstand der Abfragen in ms (Vorgabe 400)"));
    sub->footer(
        _("Mit --json eine Zeile JSON je Abfrage (JSON Lines, null ohne Antwort) und "
          "zum Schluss eine Zeile mit der Bilanz: die einzige Ausgabe, die nicht ein "
          "einziges JSON-Dokument ist."));
    return {sub, [options](Session& s, Output& out) {
                // The pace is the front end's, like the window's timer: real time, also
                // when the unit is simulated and its own clock jumps.
                SteadyClock pacing;
                return RunWatch(s, out, *options, pacing);
            }};
}

}  // namespace ombrel::cli
