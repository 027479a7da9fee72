#pragma once

#include <QJsonObject>
#include <string>

#include "cli/Outcome.h"

namespace ombrel::cli {

// Where results go: lines on standard output, or with --json one JSON document holding
// them under fixed English keys, written once at the end, also on failure. A failure's
// line always goes to standard error.
class Output {
public:
    explicit Output(bool json) : json_(json) {}

    bool json() const { return json_; }
    // A result line; in JSON mode the caller sets keys instead.
    void line(const std::string& text);
    // A key of the JSON document (ignored without --json).
    void set(const QString& key, const QJsonValue& value);

    // Writes the document (JSON mode) and the failure's line; returns the exit code.
    int finish(const Outcome& outcome);

private:
    bool json_;
    QJsonObject document_;
};

}  // namespace ombrel::cli
