/*
 * Linux versions of the console helpers: the program folder comes from /proc/self/exe, falling
 * back to argv[0], and arguments pass through unchanged. LocalTime uses reentrant localtime_r.
 */
#include <unistd.h>

#include "cli/Console.h"

namespace ombrel::cli {

std::filesystem::path ProgramFolder(const char* argv0) {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return (error ? std::filesystem::path(argv0) : self).parent_path();
}

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
    return {argv, argv + argc};
}

void PrepareConsole() {}

bool StandardErrorIsTerminal() {
    return isatty(STDERR_FILENO) == 1;
}

std::tm LocalTime(std::time_t t) {
    std::tm local{};
    localtime_r(&t, &local);
    return local;
}

}  // namespace ombrel::cli
