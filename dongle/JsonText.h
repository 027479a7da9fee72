#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

namespace ombrel {

// A JSON document as the program has always written it (the command line's --json and the
// simulated unit's state file): keys sorted, four blanks of indentation, `"key": value`,
// an empty list or object still opened on one line and closed on the next, and a line end
// after the last brace. Text that is not valid UTF-8 is written with U+FFFD in its place.
std::string IndentedJson(const nlohmann::json& document);

// One line of JSON, for JSON Lines output: no blanks, no line end.
std::string CompactJson(const nlohmann::json& value);

}  // namespace ombrel
