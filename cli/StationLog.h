#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "cli/Output.h"

namespace ombrel::cli {

// The file a station's log record goes into: opened for appending once, before any unit is
// touched; each record is one line written with one write() on a descriptor opened with
// O_APPEND, so records of parallel workers (and of other processes on the same file) never
// interleave or tear, and nothing already in the file is ever rewritten. One file per system.
class AppendOnlyFile {
public:
    virtual ~AppendOnlyFile() = default;
    // False when the whole line could not be written.
    virtual bool appendLine(const std::string& line) = 0;
};

// The file opened for appending (created when missing), or nullptr with the reason in `error`.
std::unique_ptr<AppendOnlyFile> OpenAppendOnly(const std::string& path, std::string& error);

// The station log (--log FILE): JSON Lines, one record per adapter per command.
class StationLog {
public:
    explicit StationLog(std::unique_ptr<AppendOnlyFile> file) : file_(std::move(file)) {}

    // One record as one compact line; false when it could not be written whole.
    bool append(const Json& record);

private:
    std::mutex mutex_;
    std::unique_ptr<AppendOnlyFile> file_;
};

// Now in UTC, ISO 8601 to the millisecond: "2026-11-12T08:15:02.125Z".
std::string UtcTimestamp();

}  // namespace ombrel::cli
