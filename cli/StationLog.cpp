/*
 * Writes JSON records as single lines through a shared append-only file and formats UTC timestamps
 * for them.
 */
#include "cli/StationLog.h"

#include <chrono>
#include <cstdio>

#include "dongle/JsonText.h"

namespace ombrel::cli {

bool StationLog::append(const Json& record) {
    // The line is built before the lock is taken, so serialising never holds up other workers.
    const std::string line = CompactJson(record) + "\n";
    // The lock keeps one process's records in order; O_APPEND keeps each one whole.
    const std::lock_guard<std::mutex> lock(mutex_);
    return file_->appendLine(line);
}

std::string UtcTimestamp() {
    using namespace std::chrono;
    const auto now = time_point_cast<milliseconds>(system_clock::now());
    const auto day = floor<days>(now);
    const year_month_day date{day};
    const hh_mm_ss time{now - day};
    // Subseconds are milliseconds after the cast, so 125 ms prints as "125"; the 24-character
    // result fits the buffer.
    char text[32];
    std::snprintf(
        text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(date.year()),
        static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
        static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
        static_cast<int>(time.seconds().count()), static_cast<int>(time.subseconds().count()));
    return text;
}

}  // namespace ombrel::cli
