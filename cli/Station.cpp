/*
 * Runs one command on a single adapter (RunSingle), or on many adapters side by side as a station
 * (RunStation), and can append a record of each run to a station log. A station lists adapters
 * once on a session it then discards, makes one Worker per wanted port ID, and prepares each
 * worker's own backend in turn. Each worker then runs on a thread with its own Session and
 * captured Output. After every thread has joined, simulated units are saved in one write, lines
 * are printed in port-ID order and the first failure sets the exit code. The first Ctrl-C sets a
 * flag handed to every worker's library.
 */
#include "cli/Station.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "cli/ChipName.h"
#include "cli/Console.h"
#include "cli/StationAdapterLibrary.h"
#include "cli/StationBoard.h"
#include "cli/StationLog.h"
#include "cli/StationRecord.h"
#include "dongle/AccessAdvice.h"
#include "dongle/RealBackend.h"
#include "dongle/Text.h"
#include "sim/DeliveredUnit.h"
#include "sim/SimAdapterLibrary.h"
#include "sim/SimUnitState.h"
#include "sim/VirtualClock.h"

namespace ombrel::cli {
namespace {

// Set by the first Ctrl-C; a signal handler can reach nothing else. The second Ctrl-C
// ends the program at once, as without a station.
std::atomic<bool> stopRequested{false};

// C linkage as std::signal expects. Restoring the default handler makes the second Ctrl-C end the
// program.
extern "C" void OnStationInterrupt(int) {
    stopRequested = true;
    std::signal(SIGINT, SIG_DFL);
}

// Installs the station's handler on construction and puts the previous one back on destruction, so
// it covers the rest of RunStation on every return path.
class InterruptStopsWorkers {
public:
    InterruptStopsWorkers() {
        // Cleared so a stop left over from an earlier station run does not stop this one.
        stopRequested = false;
        previous_ = std::signal(SIGINT, OnStationInterrupt);
    }
    ~InterruptStopsWorkers() { std::signal(SIGINT, previous_); }
    InterruptStopsWorkers(const InterruptStopsWorkers&) = delete;
    InterruptStopsWorkers& operator=(const InterruptStopsWorkers&) = delete;

private:
    void (*previous_)(int) = SIG_DFL;
};

// The commands that run on every adapter of a station.
bool StationCommand(const std::string& name) {
    // Any other subcommand, such as list or image, is refused before anything is listed.
    for (const char* allowed :
         {"read", "write", "check", "version", "info", "flash", "eeprom", "calibrate"})
        if (name == allowed) return true;
    return false;
}

// What a unit is left with when Ctrl-C stopped its command before its end.
std::string InterruptedState(const std::string& command, bool touched) {
    // Untouched means no adapter was ever opened, whatever the command.
    if (!touched) return _("Abgebrochen (Strg+C) vor dem Start: das Gerät wurde nicht berührt.");
    if (command == "write")
        return _(
            "Abgebrochen (Strg+C): die Einstellungen sind vielleicht nur zum Teil "
            "geschrieben; bitte erneut schreiben.");
    if (command == "flash")
        return _(
            "Abgebrochen (Strg+C): die Firmware ist vielleicht unvollständig; bitte "
            "erneut flashen.");
    if (command == "calibrate")
        return _(
            "Abgebrochen (Strg+C): der Abgleich ist vielleicht unvollständig; bitte "
            "erneut kalibrieren.");
    // Compared with the full command name, so only "eeprom set" gets this message; any other
    // eeprom command falls through to "nothing changed".
    if (command == "eeprom set")
        return _("Abgebrochen (Strg+C): das Byte ist vielleicht nicht geschrieben.");
    return _("Abgebrochen (Strg+C): am Gerät wurde nichts geändert.");
}

// One adapter of the station and everything its worker owns.
struct Worker {
    std::uint32_t port = 0;
    FtDeviceInfo info;
    // False for a port ID that was asked for but not listed; such a worker never gets a session.
    bool listed = true;
    int simulatedIndex = -1;  // which simulated adapter, with --simulate
    // Null when the worker was not listed or its preparation failed; RunStation then gives it no
    // thread.
    std::unique_ptr<Session> session;
    sim::SimUnit* unit = nullptr;
    // The worker's captured text lines, printed by the station after all threads join.
    std::vector<std::string> lines;
    std::unique_ptr<Output> out;
    std::unique_ptr<StationBoard::Row> row;
    Outcome outcome;
    bool interrupted = false;
    long long durationMs = 0;
};

// The worker's own backend: a simulated adapter of its own with its unit, or the real
// backend's own instance that shows only this adapter.
Outcome PrepareWorker(Worker& worker, const GlobalOptions& options, std::mutex& contexts) {
    // A copy with the port pinned to this worker, so its Session opens exactly this adapter.
    GlobalOptions own = options;
    own.port = std::to_string(worker.port);
    // The station saves the simulated units itself, once every worker has ended.
    own.simAdapters = 1;
    std::unique_ptr<Clock> clock;
    std::unique_ptr<AdapterLibrary> library;
    if (options.simulate.empty()) {
        clock = std::make_unique<SteadyClock>();
        std::string error;
        const std::optional<BackendKind> kind = ChooseBackend(options.backend, error);
        if (!kind) return Failure(ExitCode::BadInput, error);
        // Each worker makes its own instance of the real library. A backend problem fails only
        // this worker, with NoAdapter.
        RealBackend real = MakeRealBackend(*kind, *clock);
        if (!real.problem.empty()) return Failure(ExitCode::NoAdapter, _(real.problem.c_str()));
        // The wrapper is given this adapter's location, the mutex shared by all workers and the
        // stop flag.
        library = std::make_unique<StationAdapterLibrary>(
            std::move(real.library), worker.info.location, contexts, stopRequested);
    } else {
        // Each worker has its own virtual clock, so simulated time runs separately per unit.
        clock = std::make_unique<sim::VirtualClock>();
        auto simulated = std::make_unique<sim::SimAdapterLibrary>(*clock);
        sim::SimAdapter& adapter =
            simulated->addAdapter(SimulatedAdapterConfig(worker.simulatedIndex));
        adapter.keepRecords(false);
        worker.unit = adapter.unit();
        sim::SetUpAsDelivered(*worker.unit);
        if (options.simulate != kSimulateWithoutFile) {
            std::string error;
            const sim::StateFileResult read =
                options.simAdapters > 1
                    ? sim::LoadStationUnit(options.simulate, worker.port, *worker.unit, &error)
                    : sim::LoadUnitState(options.simulate, *worker.unit, &error);
            if (read != sim::StateFileResult::Ok && read != sim::StateFileResult::Missing)
                return Failure(ExitCode::BadInput, error);
        }
        library = std::make_unique<StationAdapterLibrary>(std::move(simulated), "", contexts,
                                                          stopRequested);
    }
    // Built with its own clock and library, so start() only adds the trace and the adapter layer.
    worker.session = std::make_unique<Session>(own, std::move(clock), std::move(library));
    worker.session->wantAdapterSerial();
    return {};
}

// Runs on its own thread. It starts the session, runs the command, finishes the session and sets
// the board row, then appends a log record when a log is open.
void RunWorker(Worker& worker, const Command& command, const std::string& name, StationBoard& board,
               std::size_t row, StationLog* log) {
    const auto started = std::chrono::steady_clock::now();
    Session& session = *worker.session;
    board.setState(row, _("läuft"));
    Outcome outcome = session.start();
    if (!outcome.failed()) outcome = command.run(session, *worker.out);
    // Only a command still running at Ctrl-C was stopped by it; one that had already failed
    // keeps its own reason.
    const bool stoppedWhileRunning = stopRequested;
    outcome = session.finish(outcome);
    // When the listing had no serial, the one the session found, possibly from the EEPROM, is
    // used.
    if (worker.info.serial.empty()) worker.info.serial = session.adapterSerial();
    // A failure with Ctrl-C already pressed is reported as interrupted: OperationFailed (exit 1),
    // with a message that depends on whether the adapter was opened.
    if (stoppedWhileRunning && outcome.failed()) {
        worker.interrupted = true;
        outcome = Failure(ExitCode::OperationFailed, InterruptedState(name, session.touched()));
    }
    worker.outcome = outcome;
    // Measured from before start() to after finish(), so it includes opening and closing.
    worker.durationMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - started)
                            .count();
    board.setState(row, outcome.failed() ? outcome.message : std::string("OK"));
    if (log) {
        // The record points at the worker's document, which lives in the worker's Output until the
        // station ends.
        RunRecord record{name,
                         worker.port,
                         worker.info.serial,
                         worker.info.location,
                         ChipName(worker.info.type),
                         session.identity(),
                         &worker.out->document(),
                         CommandInputFile(command),
                         outcome,
                         worker.durationMs,
                         worker.interrupted};
        // A failed log append does not change the outcome; it only prints a line on standard error
        // with the port ID.
        if (!log->append(StationRecord(record)))
            std::fprintf(stderr, "%lu: %s\n", static_cast<unsigned long>(worker.port),
                         _("Der Eintrag ins Stationsprotokoll ist fehlgeschlagen."));
    }
}

// The simulated units back into the state file, all in one write.
Outcome SaveSimulatedUnits(const GlobalOptions& options, const std::vector<Worker>& workers) {
    // Without a state file there is nothing to save.
    if (options.simulate.empty() || options.simulate == kSimulateWithoutFile) return {};
    std::vector<std::pair<std::uint32_t, const sim::SimUnit*>> units;
    // Only units whose adapter was opened are saved; the others are not passed on.
    for (const Worker& worker : workers)
        if (worker.unit && worker.session && worker.session->touched())
            units.emplace_back(worker.port, worker.unit);
    if (units.empty()) return {};
    std::string error;
    const bool saved = options.simAdapters > 1
                           ? sim::SaveStationUnits(options.simulate, units, &error)
                           : sim::SaveUnitState(options.simulate, *units.front().second, &error);
    if (!saved) return Failure(ExitCode::BadInput, error);
    return {};
}

// One JSON entry per worker. A missing serial or location is null, and chip is null for an
// unlisted port. data is the worker's document, or an empty object when it never got an Output.
Json Entry(const Worker& worker) {
    Json entry = Json::object();
    entry["port"] = worker.port;
    entry["serial"] = worker.info.serial.empty() ? Json() : Json(worker.info.serial);
    entry["location"] = worker.info.location.empty() ? Json() : Json(worker.info.location);
    entry["chip"] = worker.listed ? Json(ChipName(worker.info.type)) : Json();
    entry["ok"] = !worker.outcome.failed();
    entry["code"] = static_cast<int>(worker.outcome.code);
    entry["message"] = worker.outcome.message;
    entry["data"] = worker.out ? worker.out->document() : Json::object();
    return entry;
}

// The station log named by --log, opened for appending; a failure is the run's end.
Outcome OpenStationLog(const std::string& path, std::unique_ptr<StationLog>& log) {
    // Without --log there is no log and nothing fails.
    if (path.empty()) return {};
    std::string error;
    std::unique_ptr<AppendOnlyFile> file = OpenAppendOnly(path, error);
    if (!file)
        return Failure(ExitCode::BadInput, Format(_("Stationsprotokoll %s lässt sich nicht "
                                                    "öffnen: %s"),
                                                  path.c_str(), error.c_str()));
    log = std::make_unique<StationLog>(std::move(file));
    return {};
}

}  // namespace

// Records only commands that use adapters, and never list. A log that cannot be opened ends the
// run before any adapter is touched.
int RunSingle(const GlobalOptions& options, const Command& command, const std::string& stationLog,
              Output& out) {
    const bool recorded = command.usesAdapters && command.parsed->get_name() != "list";
    std::unique_ptr<StationLog> log;
    if (recorded) {
        if (Outcome opened = OpenStationLog(stationLog, log); opened.failed())
            return out.finish(opened);
    }
    const auto started = std::chrono::steady_clock::now();
    Session session(options);
    // The adapter's serial is looked up only when a log will record it.
    if (log) session.wantAdapterSerial();
    Outcome outcome;
    // Commands that use no adapter run without start(). finish() is still called but has no handle
    // to release.
    if (command.usesAdapters) outcome = session.start();
    if (!outcome.failed()) outcome = command.run(session, out);
    outcome = session.finish(outcome);
    if (log) {
        RunRecord record;
        record.command = CommandName(command);
        // Adapter fields are filled only when open() found an entry; listedInfo() reads from the
        // session's last listing by that entry's device index.
        if (const std::optional<AdapterEntry>& entry = session.openedEntry()) {
            const FtDeviceInfo info = session.listedInfo(entry->deviceIndex);
            record.port = entry->portId;
            record.serial = info.serial.empty() ? session.adapterSerial() : info.serial;
            record.location = entry->location;
            record.chip = ChipName(entry->type);
        }
        record.identity = session.identity();
        record.data = &out.document();
        record.inputFile = CommandInputFile(command);
        record.outcome = outcome;
        record.durationMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now() - started)
                                .count();
        if (!log->append(StationRecord(record)))
            std::fprintf(stderr, "%s\n",
                         _("Der Eintrag ins Stationsprotokoll ist fehlgeschlagen."));
    }
    // Writes the document and any failure line, and returns the exit code.
    return out.finish(outcome);
}

// Lists the adapters, makes the workers, runs them on threads, then prints and sums up their
// results. The command is checked first, so an unsuitable one never touches an adapter.
int RunStation(const GlobalOptions& options, const PortSelection& ports, const Command& command,
               const std::string& stationLogPath, Output& out) {
    const std::string name = CommandName(command);
    // The check uses the parsed subcommand's bare name, while messages use the full command name.
    if (!StationCommand(command.parsed->get_name()))
        return out.finish(Failure(
            ExitCode::BadInput,
            Format(_("%s arbeitet mit einem Adapter; --port all und Listen gelten für read, "
                     "write, check, version, info, flash, eeprom und calibrate."),
                   name.c_str())));
    std::unique_ptr<StationLog> stationLog;
    if (Outcome opened = OpenStationLog(stationLogPath, stationLog); opened.failed())
        return out.finish(opened);
    // From here on Ctrl-C stops the station instead of ending the program.
    InterruptStopsWorkers interrupt;

    // List once, on a backend of its own that is gone before any worker starts.
    std::vector<Worker> workers;
    {
        // The port is cleared so the lister lists every adapter. The block's scope destroys its
        // backend before any worker opens its own.
        GlobalOptions listing = options;
        listing.port.clear();
        Session lister(listing);
        if (Outcome started = lister.start(); started.failed()) return out.finish(started);
        std::vector<RefusedAdapter> refused;
        const std::vector<AdapterEntry> found = lister.listAdapters(&refused);
        // Only --port all with nothing found fails here. With an explicit list each missing ID
        // fails later as its own worker.
        if (found.empty() && ports.all) {
            std::string advice;
            for (const std::string& line : AccessAdviceLines(refused))
                advice += (advice.empty() ? "" : " ") + line;
            return out.finish(lister.finish(Failure(
                ExitCode::NoAdapter, advice.empty() ? _("Kein Adapter gefunden.") : advice)));
        }
        // Copies the listing's info, then takes type and location from the entry. With simulation,
        // the worker's adapter index is found by matching each simulated port ID; std::max makes
        // index 0 count even when simAdapters is below 1.
        auto add = [&](std::uint32_t port, const AdapterEntry* entry) {
            Worker worker;
            worker.port = port;
            worker.listed = entry != nullptr;
            if (entry) {
                worker.info = lister.listedInfo(entry->deviceIndex);
                worker.info.type = entry->type;
                worker.info.location = entry->location;
                if (!options.simulate.empty()) {
                    for (int i = 0; i < std::max(1, options.simAdapters); ++i)
                        if (SimulatedPortId(i) == port) worker.simulatedIndex = i;
                }
            }
            workers.push_back(std::move(worker));
        };
        // Sorted and deduplicated: IDs 5 and 3 plus a listing of 3 and 7 give 3, 5, 7, and workers
        // follow that order.
        std::vector<std::uint32_t> wanted = ports.ids;
        if (ports.all)
            for (const AdapterEntry& entry : found) wanted.push_back(entry.portId);
        std::sort(wanted.begin(), wanted.end());
        wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
        for (std::uint32_t port : wanted) {
            const AdapterEntry* entry = nullptr;
            // If two entries share a port ID, the last one wins.
            for (const AdapterEntry& e : found)
                if (e.portId == port) entry = &e;
            add(port, entry);
        }
        // The lister's result is ignored; the call only closes and saves what it touched.
        lister.finish({});
    }

    // Board rows follow the workers' order, so row i is worker i.
    std::vector<std::string> names;
    for (const Worker& worker : workers) names.push_back(std::to_string(worker.port));
    // The board is told whether to stay quiet (with --quiet or JSON) and whether standard error is
    // a terminal without -v.
    StationBoard board(names, options.quiet || out.json(),
                       StandardErrorIsTerminal() && !options.verbose);
    // One answer store shared by every worker's terminal, and one mutex shared by every worker's
    // station library.
    SharedAnswers answers;
    std::mutex contexts;

    // Backends are made one after another here; the workers then run side by side.
    for (Worker& worker : workers) {
        // An unlisted port fails with NoAdapter and gets no session, output or thread.
        if (!worker.listed) {
            worker.outcome =
                Failure(ExitCode::NoAdapter, Format(_("Kein Adapter mit der Port-ID %s gefunden."),
                                                    std::to_string(worker.port).c_str()));
            continue;
        }
        worker.outcome = PrepareWorker(worker, options, contexts);
        if (worker.outcome.failed()) continue;
        worker.out = std::make_unique<Output>(out.json(), &worker.lines);
        // The echo prefix is set before start(), which copies it into the traffic trace.
        worker.session->log().setEchoPrefix(std::to_string(worker.port) + ": ");
        worker.session->terminal().shareAnswers(&answers);
    }
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < workers.size(); ++i) {
        Worker& worker = workers[i];
        // A worker without a session shows its reason on the board and gets a bare log record with
        // no adapter details.
        if (!worker.session) {
            board.setState(i, worker.outcome.message);
            if (stationLog) {
                RunRecord record;
                record.command = name;
                record.port = worker.port;
                record.inputFile = CommandInputFile(command);
                record.outcome = worker.outcome;
                stationLog->append(StationRecord(record));
            }
            continue;
        }
        // Threads take references to elements of workers, so the vector must not grow until they
        // have joined.
        worker.row = std::make_unique<StationBoard::Row>(board, i);
        worker.session->setProgressLine(worker.row.get());
        threads.emplace_back(RunWorker, std::ref(worker), std::cref(command), std::cref(name),
                             std::ref(board), i, stationLog.get());
    }
    // Every worker must end before the results are read and the simulated units are saved.
    for (std::thread& thread : threads) thread.join();

    // Saving after the join means every unit is in its final state.
    Outcome overall = SaveSimulatedUnits(options, workers);
    Json entries = Json::array();
    int failures = 0;
    const Worker* firstFailure = nullptr;
    for (const Worker& worker : workers) {
        const std::string port = std::to_string(worker.port);
        // Lines come out per worker in sorted port order, each prefixed with its port ID, and end
        // with that worker's OK or error line.
        for (const std::string& line : worker.lines) out.line(port + ": " + line);
        out.line(port + ": " +
                 (worker.outcome.failed()
                      ? Format(_("Fehler %d: %s"), static_cast<int>(worker.outcome.code),
                               worker.outcome.message.c_str())
                      : std::string("OK")));
        entries.push_back(Entry(worker));
        if (worker.outcome.failed()) {
            ++failures;
            if (!firstFailure) firstFailure = &worker;
        }
    }
    out.set("adapters", entries);
    // A failed save keeps priority. Otherwise the first failing worker's code becomes the exit
    // code, with a message giving, for example, 2 of 3 adapters failed, starting with port 5.
    if (firstFailure && !overall.failed())
        overall = Failure(
            firstFailure->outcome.code,
            Format(_("%d von %d Adaptern fehlgeschlagen, zuerst %lu: %s"), failures,
                   static_cast<int>(workers.size()), static_cast<unsigned long>(firstFailure->port),
                   firstFailure->outcome.message.c_str()));
    return out.finish(overall);
}

}  // namespace ombrel::cli
