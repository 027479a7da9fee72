/*
 * Runs the adapter side of one command. start() builds the backend: a real library, simulated
 * adapters and units on a virtual clock, or a library handed in by a station. open() picks and
 * opens one adapter, connect() brings its unit into communication mode, and finish() undoes both
 * and saves simulated state. The calls must come in that order, since open() needs the adapter
 * layer that start() makes. handle_, touched_ and connected_ record how far a run got, so finish()
 * and the destructor release only what was taken.
 */
#include "cli/Session.h"

#include <cstdio>
#include <cstdlib>

#include "cli/StationPorts.h"
#include "cli/TrafficTrace.h"
#include "dongle/AccessAdvice.h"
#include "dongle/AdapterEeprom.h"
#include "dongle/Connection.h"
#include "dongle/Exchange.h"
#include "dongle/PortId.h"
#include "dongle/RealBackend.h"
#include "dongle/Text.h"
#include "sim/DeliveredUnit.h"
#include "sim/SimAdapterLibrary.h"
#include "sim/SimUnitState.h"
#include "sim/VirtualClock.h"

namespace ombrel::cli {
namespace {

// The most adapters a listing asks for.
constexpr int kSearchLimit = 50;
// The window gives a freshly connected unit this long before it reads it out.
constexpr int kAfterConnectMs = 250;

}  // namespace

// Looked up through _() on every call, so it follows the active language.
std::string NoAnswerText() {
    return _("Keine oder falsche Antwort vom Gerät !!!");
}

// A simulated run gets a virtual clock. platform_ is built after clock_ because the members are
// declared in that order, and it takes the clock by reference.
Session::Session(const GlobalOptions& options)
    : options_(options),
      clock_(options.simulate.empty() ? std::unique_ptr<Clock>(new SteadyClock)
                                      : std::unique_ptr<Clock>(new sim::VirtualClock)),
      platform_(*clock_),
      log_(options.verbose) {}

Session::Session(const GlobalOptions& options, std::unique_ptr<Clock> clock,
                 std::unique_ptr<AdapterLibrary> library)
    : options_(options),
      clock_(std::move(clock)),
      library_(std::move(library)),
      platform_(*clock_),
      log_(options.verbose) {}

// A fallback for runs that never reached finish(): the handle is closed, but the unit is not
// disconnected.
Session::~Session() {
    if (handle_ != 0) adapters_->CloseAdapter(handle_);
}

Outcome Session::start() {
    // A station worker's library is already made; it only gets the traffic trace and the layer.
    if (library_) {
        traceTraffic();
        adapters_ = std::make_unique<AdapterLayer>(*library_, *clock_);
        return {};
    }
    if (options_.simulate.empty()) {
        std::string error;
        // The choice follows --backend, else the environment or the platform's default. An unknown
        // choice is BadInput.
        const std::optional<BackendKind> kind = ChooseBackend(options_.backend, error);
        if (!kind) return Failure(ExitCode::BadInput, error);
        RealBackend real = MakeRealBackend(*kind, *clock_);
        library_ = std::move(real.library);
        // The trace and layer are set up before the backend's problem is checked, so a failing
        // real backend still leaves a usable session; the problem is reported as NoAdapter.
        traceTraffic();
        adapters_ = std::make_unique<AdapterLayer>(*library_, *clock_);
        if (!real.problem.empty()) return Failure(ExitCode::NoAdapter, _(real.problem.c_str()));
        return {};
    } else if (options_.simAdapters > 1) {
        auto simulated = std::make_unique<sim::SimAdapterLibrary>(*clock_);
        for (int i = 0; i < options_.simAdapters; ++i) {
            sim::SimAdapter& adapter = simulated->addAdapter(SimulatedAdapterConfig(i));
            adapter.keepRecords(false);
            // Each unit starts in its delivered state; a state file then overrides it, and a
            // missing file keeps the delivered state.
            sim::SetUpAsDelivered(*adapter.unit());
            simulatedUnits_.push_back(adapter.unit());
            if (options_.simulate == kSimulateWithoutFile) continue;
            std::string error;
            const sim::StateFileResult read = sim::LoadStationUnit(
                options_.simulate, SimulatedPortId(i), *adapter.unit(), &error);
            // Only Ok and Missing are accepted. A missing file is normal on a first run, since
            // finish() writes it.
            if (read != sim::StateFileResult::Ok && read != sim::StateFileResult::Missing)
                return Failure(ExitCode::BadInput, error);
        }
        library_ = std::move(simulated);
    } else {
        auto simulated = std::make_unique<sim::SimAdapterLibrary>(*clock_);
        sim::SimAdapter& adapter = simulated->addAdapter(SimulatedAdapterConfig(0));
        adapter.keepRecords(false);
        simulatedUnit_ = adapter.unit();
        sim::SetUpAsDelivered(*simulatedUnit_);
        if (options_.simulate != kSimulateWithoutFile) {
            std::string error;
            const sim::StateFileResult read =
                sim::LoadUnitState(options_.simulate, *simulatedUnit_, &error);
            if (read != sim::StateFileResult::Ok && read != sim::StateFileResult::Missing)
                return Failure(ExitCode::BadInput, error);
        }
        library_ = std::move(simulated);
    }
    // Simulated libraries are traced too, so -v shows their byte traffic as well.
    traceTraffic();
    adapters_ = std::make_unique<AdapterLayer>(*library_, *clock_);
    return {};
}

// Wraps library_ in a TrafficTrace that writes each line to standard error. Every caller does this
// before building an AdapterLayer on *library_, so the layer sees the wrapped library.
void Session::traceTraffic() {
    if (!options_.verbose) return;
    // The prefix is copied now, so it must be set on the log before start(); the station sets each
    // worker's prefix before that.
    std::string prefix = log_.echoPrefix();
    library_ =
        std::make_unique<TrafficTrace>(std::move(library_), [prefix](const std::string& line) {
            std::fprintf(stderr, "%s%s\n", prefix.c_str(), line.c_str());
        });
}

std::vector<AdapterEntry> Session::listAdapters(std::vector<RefusedAdapter>* refused) {
    return adapters_->ListAdapters(kSearchLimit, refused);
}

// Any error from the library gives a default-constructed info, so callers see an empty serial and
// location.
FtDeviceInfo Session::listedInfo(unsigned deviceIndex) {
    FtDeviceInfo info;
    if (library_->getDeviceInfoDetail(deviceIndex, info) != FtStatus::Ok) return {};
    return info;
}

// The advice lines joined by spaces into one line; empty when there is no advice.
std::string Session::refusedAdvice(const std::vector<RefusedAdapter>& refused) const {
    std::string advice;
    for (const std::string& line : AccessAdviceLines(refused))
        advice += (advice.empty() ? "" : " ") + line;
    return advice;
}

// The --port value is parsed before any listing, so a malformed ID fails with BadInput without
// touching the adapters.
Outcome Session::open() {
    std::optional<std::uint32_t> wanted;
    if (!options_.port.empty()) {
        wanted = ParsePortId(options_.port);
        if (!wanted)
            return Failure(ExitCode::BadInput,
                           Format(_("Ungültige Port-ID: %s"), options_.port.c_str()));
    }
    std::vector<RefusedAdapter> refused;
    const std::vector<AdapterEntry> found = listAdapters(&refused);
    if (found.empty()) {
        const std::string advice = refusedAdvice(refused);
        return Failure(ExitCode::NoAdapter, advice.empty() ? _("Kein Adapter gefunden.") : advice);
    }
    // Without --port the first listed adapter is used. With it, the last listed entry whose port
    // ID matches is used.
    portId_ = found.front().portId;
    opened_ = found.front();
    if (wanted) {
        bool listed = false;
        for (const AdapterEntry& entry : found) {
            if (entry.portId != *wanted) continue;
            listed = true;
            opened_ = entry;
        }
        // Cleared so openedEntry() reports nothing for a port that was asked for but not listed.
        if (!listed) opened_.reset();
        if (!listed)
            return Failure(
                ExitCode::NoAdapter,
                Format(_("Kein Adapter mit der Port-ID %s gefunden."), options_.port.c_str()));
        portId_ = *wanted;
    }
    // A handle of 0 means the open failed. The layer's refusals from that attempt then supply the
    // advice.
    handle_ = adapters_->OpenAdapter(portId_, kUnitBaud);
    if (handle_ == 0) {
        const std::string advice = refusedAdvice(adapters_->lastOpenRefused());
        return Failure(ExitCode::NoAdapter, advice.empty()
                                                ? Format(_("Adapter %lu lässt sich nicht öffnen."),
                                                         static_cast<unsigned long>(portId_))
                                                : advice);
    }
    // Set as soon as an adapter is open, so finish() saves simulated state even if the command
    // fails later.
    touched_ = true;
    if (serialWanted_) findAdapterSerial();
    return {};
}

// Takes the serial from the last listing first. If it is empty, it reads the adapter's EEPROM
// image and judges it by the chip type. Any failure leaves the serial empty.
void Session::findAdapterSerial() {
    if (!opened_) return;
    adapterSerial_ = listedInfo(opened_->deviceIndex).serial;
    if (!adapterSerial_.empty()) return;
    AdapterEepromImage image{};
    if (adapters_->ReadEepromImage(handle_, image) != FtStatus::Ok) return;
    adapterSerial_ = JudgeAdapterEeprom(image, AdapterChipFromType(opened_->type)).serial;
}

Outcome Session::connect() {
    if (Outcome opened = open(); opened.failed()) return opened;
    // connected_ is set whatever the result, so finish() still sends the disconnect after a failed
    // attempt.
    const ConnectOutcome connected = ConnectUnit(link(), false);
    connected_ = true;
    if (connected.result == ConnectResult::Connected) identity_ = connected.identity;
    if (connected.result != ConnectResult::Connected)
        return Failure(ExitCode::NoAnswer, NoAnswerText());
    // The same pause the window allows a freshly connected unit before the first readout.
    platform_.sleepMs(kAfterConnectMs);
    return {};
}

// Disconnects unless --keep-connected, then closes the adapter and zeroes the handle so the
// destructor does not close it again; then saves simulated state.
Outcome Session::finish(Outcome outcome) {
    if (handle_ != 0) {
        if (connected_ && !options_.keepConnected) DisconnectUnit(link());
        adapters_->CloseAdapter(handle_);
        handle_ = 0;
    }
    if (simulatedUnit_ && touched_ && options_.simulate != kSimulateWithoutFile) {
        std::string error;
        // A failed save replaces only a successful outcome; the command's own failure is kept, and
        // the save error is then not reported.
        if (!sim::SaveUnitState(options_.simulate, *simulatedUnit_, &error) && !outcome.failed())
            return Failure(ExitCode::BadInput, error);
    }
    // Several simulated units are saved in one write, each under the port ID its index gives.
    if (!simulatedUnits_.empty() && touched_ && options_.simulate != kSimulateWithoutFile) {
        std::vector<std::pair<std::uint32_t, const sim::SimUnit*>> units;
        for (std::size_t i = 0; i < simulatedUnits_.size(); ++i)
            units.emplace_back(SimulatedPortId(static_cast<int>(i)), simulatedUnits_[i]);
        std::string error;
        if (!sim::SaveStationUnits(options_.simulate, units, &error) && !outcome.failed())
            return Failure(ExitCode::BadInput, error);
    }
    return outcome;
}

// Index i sets EEPROM word 43 to 0x1234 + i, so index 2 gives 0x1236. Word 44 keeps the config's
// default.
sim::SimAdapterConfig SimulatedAdapterConfig(int index) {
    sim::SimAdapterConfig config;
    // As the window's --sim-adapters numbers them, so both show the same port IDs.
    config.eepromWord43 = static_cast<std::uint16_t>(0x1234 + index);
    return config;
}

// Derived from the two EEPROM words the same way as for a real adapter, so a given index always
// maps to the same port ID.
std::uint32_t SimulatedPortId(int index) {
    const sim::SimAdapterConfig config = SimulatedAdapterConfig(index);
    return PortIdFromEepromWords(config.eepromWord43, config.eepromWord44);
}

// Uses the log's last line as the message, or NoAnswerText() when the log is empty.
Outcome Session::unitFailure(ExitCode code) const {
    std::string line = log_.lastLine();
    return Failure(code, line.empty() ? NoAnswerText() : line);
}

}  // namespace ombrel::cli
