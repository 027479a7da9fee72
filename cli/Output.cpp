/*
 * Sends a command's results to standard output. Text lines go out as they come, a station worker's
 * lines are captured, and in JSON mode one document is built from set() keys. record() writes JSON
 * Lines at once when a command streams. finish() must come last: it writes the document, the
 * failure line and returns the exit code.
 */
#include "cli/Output.h"

#include <cstdio>

#include "dongle/JsonText.h"

namespace ombrel::cli {
namespace {

void Write(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
}

}  // namespace

void Output::line(const std::string& text) {
    // In JSON mode text lines are dropped; only set() keys reach the document.
    if (json_) return;
    // A station worker's lines are kept for the station to print later and are never written here.
    if (captured_) {
        captured_->push_back(text);
        return;
    }
    Write(text);
    std::fputc('\n', stdout);
}

void Output::set(const std::string& key, Json value) {
    document_[key] = std::move(value);  // also kept in text mode, for the station log
}

void Output::record(const Json& object) {
    if (!json_) return;
    Write(CompactJson(object) + "\n");
    // Flushed so that a reader of a pipe sees each record as soon as it is made.
    std::fflush(stdout);
}

int Output::finish(const Outcome& outcome) {
    const int code = static_cast<int>(outcome.code);
    if (json_) {
        document_["ok"] = !outcome.failed();
        if (outcome.failed())
            document_["error"] = Json{{"code", code}, {"message", outcome.message}};
        // When streaming, the summary document is one compact line after the records, so the whole
        // output stays valid JSON Lines.
        Write(streaming_ ? CompactJson(document_) + "\n" : IndentedJson(document_));
    }
    // Standard output is flushed before the failure line goes to standard error, so on a shared
    // terminal the line comes after the results.
    std::fflush(stdout);
    if (outcome.failed()) std::fprintf(stderr, "ombrel: %s\n", outcome.message.c_str());
    return code;
}

}  // namespace ombrel::cli
