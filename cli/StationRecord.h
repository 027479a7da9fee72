#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "cli/Commands.h"
#include "dongle/UnitCommands.h"

namespace ombrel::cli {

// The command line's own name of a parsed command ("write", "eeprom set").
std::string CommandName(const Command& command);
// The input file a command reads (settings or HEX), "" when it has none.
std::string CommandInputFile(const Command& command);

// What the station log records of one adapter's run of one command.
struct RunRecord {
    std::string command;
    std::optional<std::uint32_t> port;
    std::string serial;
    std::string location;
    std::string chip;
    std::optional<IdentityAnswer> identity;
    const Json* data = nullptr;  // the command's JSON results, for the counters it read
    std::string inputFile;
    Outcome outcome;
    long long durationMs = 0;
    bool interrupted = false;
};

// The record as one JSON object: UTC time, command, port ID, adapter serial, USB location,
// chip, the unit's firmware and ID, its calibration and update counts where the command
// read them, SHA-256 of the input file and the settings a write sent, result, exit code,
// message, duration in ms.
Json StationRecord(const RunRecord& run);

}  // namespace ombrel::cli
