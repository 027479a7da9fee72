#pragma once

#include <string>
#include <vector>

#include "dongle/Log.h"

namespace ombrel::cli {

// The operations' log on the command line: kept, so a failure can name its last line,
// and echoed to standard error with --verbose (with the exchange trace).
class CollectingLog final : public Log {
public:
    explicit CollectingLog(bool echo) : echo_(echo) { traceOn = echo; }

    void AppendLog(const std::string& line) override;
    void ClearLog() override { lines_.clear(); }

    // Put before every echoed line (a station's worker names its adapter so).
    void setEchoPrefix(std::string prefix) { echoPrefix_ = std::move(prefix); }
    const std::string& echoPrefix() const { return echoPrefix_; }

    const std::vector<std::string>& lines() const { return lines_; }
    // The last line with text, without a trailing line break; "" when there is none.
    std::string lastLine() const;

private:
    bool echo_;
    std::string echoPrefix_;
    std::vector<std::string> lines_;
};

}  // namespace ombrel::cli
