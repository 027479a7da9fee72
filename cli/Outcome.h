#pragma once

#include <string>

namespace ombrel::cli {

// The tool's exit codes; scripts rely on them, so they never change meaning.
enum class ExitCode : int {
    Ok = 0,
    OperationFailed = 1,  // the unit answered, but the operation did not succeed
    BadInput = 2,         // usage, or an input or output file that will not do
    NoAdapter = 3,        // no adapter, an unknown port ID, or access refused
    NoAnswer = 4,         // no or a wrong answer from the unit
};

// How a command ended: the exit code and, for a failure, the one line that says why.
struct Outcome {
    ExitCode code = ExitCode::Ok;
    std::string message;

    bool failed() const { return code != ExitCode::Ok; }
};

inline Outcome Failure(ExitCode code, std::string message) {
    return {code, std::move(message)};
}

}  // namespace ombrel::cli
