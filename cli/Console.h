#pragma once

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace ombrel::cli {

// What the tool needs of the system it runs on, one file per system.

// The folder the program file lies in (the catalog is looked for beside it).
std::filesystem::path ProgramFolder(const char* argv0);

// The command line as UTF-8, whatever code page the system handed it over in.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

// Sets the console up for UTF-8 output where it needs telling.
void PrepareConsole();

// True when standard error is a terminal (progress is then redrawn in place).
bool StandardErrorIsTerminal();

// The local calendar time of `t`.
std::tm LocalTime(std::time_t t);

}  // namespace ombrel::cli
