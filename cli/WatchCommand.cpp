// `watch`: the continuous query, one line per tick, until Ctrl-C (or --count ticks).
#include <CLI/CLI.hpp>
#include <QJsonArray>
#include <atomic>
#include <chrono>
#include <csignal>
#include <memory>
#include <thread>

#include "cli/Commands.h"
#include "dongle/Text.h"
#include "settings/ReadoutRun.h"

namespace ombrel::cli {
namespace {

struct WatchOptions {
    int count = 0;  // 0: until interrupted
    int intervalMs = 400;
};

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

// The pause between ticks is the front end's, like the window's timer: real time, in
// short steps so Ctrl-C ends it soon.
void PauseUnlessInterrupted(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!interrupted && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
            std::chrono::milliseconds(20), end - std::chrono::steady_clock::now()));
}

Outcome RunWatch(Session& session, Output& out, const WatchOptions& options) {
    if (options.count < 0 || options.intervalMs < 0)
        return Failure(ExitCode::BadInput, _("--count und --interval dürfen nicht negativ sein."));
    if (Outcome connected = session.connect(); connected.failed()) return connected;
    const InterruptCatcher catcher;
    QJsonArray samples;
    int good = 0;
    for (int tick = 0; !interrupted && (options.count == 0 || tick < options.count); ++tick) {
        if (tick > 0) PauseUnlessInterrupted(options.intervalMs);
        if (interrupted) break;
        const ReadoutOutcome read = ReadOutSettings(session.link(), {});
        if (!read.ok) {
            std::fprintf(stderr, "%s\n", NoAnswerText().c_str());
            samples.append(QJsonValue::Null);
            continue;
        }
        ++good;
        const ReadoutReply reply = read.reply();
        const bool button = reply.StatusBit(ReadoutReply::kStatusButton);
        const bool output = reply.StatusBit(ReadoutReply::kStatusOutput);
        out.line("T=" + std::to_string(reply.T()) + " Tref=" + std::to_string(reply.Tref()) +
                 " Ton=" + std::to_string(reply.Ton()) + " Toff=" + std::to_string(reply.Toff()) +
                 " button=" + (button ? "1" : "0") + " output=" + (output ? "1" : "0"));
        std::fflush(stdout);
        samples.append(QJsonObject{{"T", reply.T()},
                                   {"Tref", reply.Tref()},
                                   {"Ton", reply.Ton()},
                                   {"Toff", reply.Toff()},
                                   {"button", button},
                                   {"output", output}});
    }
    out.set("samples", samples);
    if (good == 0 && !samples.isEmpty()) return Failure(ExitCode::NoAnswer, NoAnswerText());
    return {};
}

}  // namespace

Command RegisterWatch(CLI::App& app) {
    auto options = std::make_shared<WatchOptions>();
    CLI::App* sub =
        app.add_subcommand("watch", _("Laufende Abfrage: Pegel und Zustand je Zeile, bis Strg-C"));
    sub->add_option("--count", options->count, _("Nach so vielen Abfragen enden (0: nie)"));
    sub->add_option("--interval", options->intervalMs,
                    _("Pause zwischen den Abfragen in ms (Vorgabe 400)"));
    return {sub, [options](Session& s, Output& out) { return RunWatch(s, out, *options); }};
}

}  // namespace ombrel::cli
