#pragma once

// The command-line tool as a script runs it: a process with arguments and environment, exit
// code, standard output and standard error.
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace ombrel::testing {

struct ToolRun {
    int code = -1;
    std::string out;
    std::string err;

    std::vector<std::string> errLines() const {
        std::vector<std::string> lines;
        std::istringstream in(err);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    // The one JSON document on standard output; a discarded value when there is none.
    nlohmann::json json() const { return nlohmann::json::parse(out, nullptr, false); }
};

inline std::string Quoted(const std::string& arg) {
    std::string quoted = "'";
    for (char c : arg) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

inline std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteAll(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Runs the tool with `input` (by default nothing) on standard input; `environment` holds
// NAME=VALUE assignments for it alone, `dir` takes its output files.
inline ToolRun RunTool(const std::vector<std::string>& environment,
                       const std::vector<std::string>& args, const std::string& dir,
                       const std::string& input = {}) {
    std::string command;
    for (const std::string& assignment : environment) command += Quoted(assignment) + " ";
    if (!command.empty()) command = "env " + command;
    command += Quoted(OMBREL_TOOL);
    for (const std::string& arg : args) command += " " + Quoted(arg);
    const std::string out = dir + "/out.txt";
    const std::string err = dir + "/err.txt";
    std::string in = "/dev/null";
    if (!input.empty()) {
        in = dir + "/in.txt";
        WriteAll(in, input);
    }
    command += " >" + Quoted(out) + " 2>" + Quoted(err) + " <" + Quoted(in);
    const int status = std::system(command.c_str());
    ToolRun run;
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadAll(out);
    run.err = ReadAll(err);
    return run;
}

}  // namespace ombrel::testing
