#pragma once

#include <string>

#include "cli/Commands.h"
#include "cli/StationPorts.h"

namespace ombrel::cli {

// A production station: one command on several adapters at once (--port all, or a list),
// one worker thread per adapter, each with its own backend context, clock, log and platform
// services. One adapter's failure never stops the others; Ctrl-C stops them all at their
// next frame. Results come out in port-ID order, one line (or JSON entry) per adapter; the
// exit code is 0 when every adapter succeeded, else the code of the first adapter in
// port-ID order that failed. `stationLog` "" = no station log.
int RunStation(const GlobalOptions& options, const PortSelection& ports, const Command& command,
               const std::string& stationLog, Output& out);

// One command on one adapter (--port ID, or the first), as the tool has always run; with a
// station log, its record too (the log is opened before anything reaches the unit).
// Returns the exit code.
int RunSingle(const GlobalOptions& options, const Command& command, const std::string& stationLog,
              Output& out);

}  // namespace ombrel::cli
