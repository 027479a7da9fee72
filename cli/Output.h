#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/Outcome.h"

namespace ombrel::cli {

using Json = nlohmann::json;

// Where results go: lines on standard output, or with --json one JSON document holding
// them under fixed English keys, written once at the end, also on failure. A failure's
// line always goes to standard error.
class Output {
public:
    explicit Output(bool json) : json_(json) {}
    // A station's worker: result lines are kept in `captured` (in text mode) for the station
    // to print in port-ID order; the document is read back with document().
    Output(bool json, std::vector<std::string>* captured) : json_(json), captured_(captured) {}

    bool json() const { return json_; }
    // A result line; in JSON mode the caller sets keys instead.
    void line(const std::string& text);
    // A key of the JSON document (written only with --json; kept for the station log).
    void set(const std::string& key, Json value);

    // For a command that streams its results as JSON Lines: one object per line, written
    // and flushed at once; the document that finish() writes then holds only what the
    // command set for its summary line, written compact on one line too.
    void record(const Json& object);
    void streamLines() { streaming_ = true; }

    const Json& document() const { return document_; }

    // Writes the document (JSON mode) and the failure's line; returns the exit code.
    int finish(const Outcome& outcome);

private:
    bool json_;
    bool streaming_ = false;
    std::vector<std::string>* captured_ = nullptr;
    Json document_ = Json::object();
};

}  // namespace ombrel::cli
