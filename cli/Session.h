#pragma once

#include <memory>
#include <optional>
#include <string>

#include "cli/CollectingLog.h"
#include "cli/FlashProgress.h"
#include "cli/Outcome.h"
#include "cli/TerminalPlatform.h"
#include "dongle/AdapterLayer.h"
#include "dongle/UnitCommands.h"
#include "dongle/UnitLink.h"
#include "sim/SimAdapter.h"

namespace ombrel {
namespace sim {
class SimUnit;
}

namespace cli {

// The options that hold for every command.
struct GlobalOptions {
    std::string port;  // "" = the first adapter listed
    // "" = OMBREL_BACKEND or the platform's default; else "libftdi" or "d2xx".
    std::string backend;
    bool json = false;
    // "" = real adapters; kSimulateWithoutFile = a fresh simulated unit; else its state file.
    std::string simulate;
    bool keepConnected = false;
    bool verbose = false;
    bool quiet = false;
    // Simulated adapters with a unit each (--sim-adapters); more than one keeps every unit
    // in the state file under its port ID.
    int simAdapters = 1;
};
inline constexpr char kSimulateWithoutFile[] = "*";

// One run of the tool against one adapter: the backend (real adapters, or the simulated
// adapter and unit on a simulated clock, so a command on it finishes at once), the
// adapter handle, and the unit's mode at the end. The adapter is released on every path.
class Session {
public:
    explicit Session(const GlobalOptions& options);
    // A station's worker: the backend is made for it (its own clock and library, which
    // lists only its one adapter); start() then only sets the adapter layer up on it.
    Session(const GlobalOptions& options, std::unique_ptr<Clock> clock,
            std::unique_ptr<AdapterLibrary> library);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Sets up the backend; a simulated unit's state file is read here. A real backend that
    // cannot work (the D2XX library missing) ends the run here, with one line.
    Outcome start();
    // The adapters listed, and the advice for those that were found but refused.
    std::vector<AdapterEntry> listAdapters(std::vector<RefusedAdapter>* refused);
    // What the backend tells of a listed adapter (serial, location), by its device index in
    // the last listing.
    FtDeviceInfo listedInfo(unsigned deviceIndex);
    // An adapter was opened: its unit may have changed.
    bool touched() const { return touched_; }
    // The adapter open() found, once it did.
    const std::optional<AdapterEntry>& openedEntry() const { return opened_; }
    // For the station's results and log: open() also finds the adapter's serial, from the
    // backend's listing or, where the listing has none (libftdi1), from the adapter's own
    // EEPROM.
    void wantAdapterSerial() { serialWanted_ = true; }
    const std::string& adapterSerial() const { return adapterSerial_; }
    // Finds the adapter (--port, or the first one) and opens it for the unit.
    Outcome open();
    // Opens, powers the unit up in communication mode and checks its identity.
    Outcome connect();
    // Back to operating mode unless --keep-connected, adapter closed, a simulated unit's
    // state saved. Returns `outcome`, or the failure to save when `outcome` was a success.
    Outcome finish(Outcome outcome);

    UnitLink link() { return {*adapters_, platform_, log_, handle_}; }
    AdapterLayer& adapters() { return *adapters_; }
    PlatformServices& platform() { return platform_; }
    TerminalPlatform& terminal() { return platform_; }
    CollectingLog& log() { return log_; }
    Clock& clock() { return *clock_; }
    FtHandle& handle() { return handle_; }
    std::uint32_t portId() const { return portId_; }
    const GlobalOptions& options() const { return options_; }

    // The failure for a unit that answered with a failure: the log's last line.
    Outcome unitFailure(ExitCode code) const;

    // The identity the unit gave when it was connected, if it was.
    const std::optional<IdentityAnswer>& identity() const { return identity_; }
    // Where a station's worker shows the update's progress; nullptr: on its own line.
    FlashProgressLine* progressLine() const { return progressLine_; }
    void setProgressLine(FlashProgressLine* line) { progressLine_ = line; }

private:
    std::string refusedAdvice(const std::vector<RefusedAdapter>& refused) const;
    // With -v, the library's byte traffic is echoed on standard error.
    void traceTraffic();
    void findAdapterSerial();

    GlobalOptions options_;
    bool serialWanted_ = false;
    std::string adapterSerial_;
    std::unique_ptr<Clock> clock_;
    std::unique_ptr<AdapterLibrary> library_;
    std::unique_ptr<AdapterLayer> adapters_;
    TerminalPlatform platform_;
    CollectingLog log_;
    sim::SimUnit* simulatedUnit_ = nullptr;
    FtHandle handle_ = 0;
    std::uint32_t portId_ = 0;
    bool touched_ = false;                       // an adapter was opened: the unit may have changed
    bool connected_ = false;                     // the unit was put into communication mode
    std::vector<sim::SimUnit*> simulatedUnits_;  // with --sim-adapters N, by adapter
    std::optional<IdentityAnswer> identity_;
    std::optional<AdapterEntry> opened_;
    FlashProgressLine* progressLine_ = nullptr;
};

// The simulated adapter `index` (from 0) of --simulate, and its port ID.
sim::SimAdapterConfig SimulatedAdapterConfig(int index);
std::uint32_t SimulatedPortId(int index);

// "No or wrong answer from the unit", looked up.
std::string NoAnswerText();

}  // namespace cli
}  // namespace ombrel
