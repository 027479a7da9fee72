#include "cli/CollectingLog.h"

#include <cstdio>

namespace ombrel::cli {

void CollectingLog::AppendLog(const std::string& line) {
    lines_.push_back(line);
    // One call per line, so lines of parallel workers never mix within a line.
    if (echo_) std::fprintf(stderr, "%s%s\n", echoPrefix_.c_str(), line.c_str());
}

std::string CollectingLog::lastLine() const {
    for (auto it = lines_.rbegin(); it != lines_.rend(); ++it) {
        std::string line = *it;
        while (!line.empty() && (line.back() == '\n' || line.back() == ' ')) line.pop_back();
        if (!line.empty()) return line;
    }
    return {};
}

}  // namespace ombrel::cli
