/*
 * Builds the station log's JSON record of one adapter's run, plus helpers that read a command's
 * name and input file from the CLI11 parse. Core keys are always present, null when unknown;
 * counters, hash and settings appear only when the run has them.
 */
#include "cli/StationRecord.h"

#include <CLI/CLI.hpp>

#include "cli/Sha256.h"
#include "cli/StationLog.h"
#include "cli/UnitReport.h"
#include "settings/SettingsFile.h"

namespace ombrel::cli {
namespace {

// Empty text becomes JSON null rather than "".
Json OrNull(const std::string& text) {
    return text.empty() ? Json() : Json(text);
}

}  // namespace

std::string CommandName(const Command& command) {
    std::string name = command.parsed->get_name();
    // Appends each subcommand of the parsed command, one level down: "eeprom" with "set" gives
    // "eeprom set".
    for (const CLI::App* nested : command.parsed->get_subcommands())
        name += " " + nested->get_name();
    return name;
}

std::string CommandInputFile(const Command& command) {
    const CLI::Option* file = command.parsed->get_option_no_throw("file");
    if (!file || file->count() == 0 || file->results().empty()) return {};
    return file->results().front();
}

Json StationRecord(const RunRecord& run) {
    Json record = Json::object();
    record["time"] = UtcTimestamp();
    record["command"] = run.command;
    record["port"] = run.port ? Json(*run.port) : Json();
    record["serial"] = OrNull(run.serial);
    record["location"] = OrNull(run.location);
    record["chip"] = OrNull(run.chip);
    if (run.identity) {
        record["firmware"] = VersionText(run.identity->firmwareVersion());
        record["unitId"] = run.identity->unitId();
    } else {
        record["firmware"] = nullptr;
        record["unitId"] = nullptr;
    }
    // The counters only where the command read them from the unit.
    for (const char* counter : {"calibrations", "updates"}) {
        if (run.data && run.data->contains(counter)) record[counter] = (*run.data)[counter];
    }
    if (!run.inputFile.empty()) {
        // A file that cannot be hashed still gets its name recorded, with a null hash.
        const std::optional<std::string> sha = FileSha256Hex(run.inputFile);
        record["inputFile"] = run.inputFile;
        record["inputSha256"] = sha ? Json(*sha) : Json();
        // What a write sent: the file's settings, once a unit was connected to get them.
        if (run.command == "write" && run.identity && CheckSettingsFile(run.inputFile).empty()) {
            Json settings = Json::object();
            for (const NamedSetting& s :
                 NamedSettings(LoadSettingsFile(run.inputFile).content.record))
                settings[s.key] = s.value;
            record["settings"] = settings;
        }
    }
    // An interrupted run records "interrupted" even when its outcome failed.
    record["result"] = run.interrupted ? "interrupted" : run.outcome.failed() ? "failed" : "ok";
    record["code"] = static_cast<int>(run.outcome.code);
    record["message"] = run.outcome.message;
    record["durationMs"] = run.durationMs;
    return record;
}

}  // namespace ombrel::cli
