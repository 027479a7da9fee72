// `write`: a settings file into the unit, checked by reading it out again.
#include <CLI/CLI.hpp>
#include <memory>

#include "cli/Commands.h"
#include "dongle/Text.h"
#include "settings/ReadoutRun.h"
#include "settings/SettingsFile.h"

namespace ombrel::cli {
namespace {

Outcome RunWrite(Session& session, Output& out, const std::string& file) {
    // The whole file is checked before anything goes to the unit.
    if (std::string problem = CheckSettingsFile(file); !problem.empty())
        return Failure(ExitCode::BadInput, problem);
    const SettingsLoadResult loaded = LoadSettingsFile(file);
    if (Outcome connected = session.connect(); connected.failed()) return connected;
    const TransferOutcome transfer = TransferSettings(session.link(), loaded.content.record, {});
    // Set before the checks below, so the JSON output carries the count of differing values on
    // every outcome past the transfer.
    out.set("differing", transfer.differing);
    // A failed read-back is reported as no answer before any differing count is looked at.
    if (!transfer.verification.ok) return Failure(ExitCode::NoAnswer, NoAnswerText());
    // Any nonzero count is an operation failure; 3 gives "3 von 16" in the message.
    if (transfer.differing != 0)
        return Failure(
            ExitCode::OperationFailed,
            Format(_("Das Gerät hat %d von 16 Werten nicht übernommen."), transfer.differing));
    out.line(_("Die Einstellungen wurden übertragen!"));
    return {};
}

}  // namespace

Command RegisterWrite(CLI::App& app) {
    // CLI11 fills this string while parsing; the shared pointer captured by the lambda keeps it
    // alive until RunWrite reads it later.
    auto file = std::make_shared<std::string>();
    CLI::App* sub = app.add_subcommand(
        "write", _("Einstellungsdatei übertragen und durch erneutes Auslesen prüfen"));
    sub->add_option("file", *file, _("Einstellungsdatei (.ini)"))->required();
    return {sub, [file](Session& s, Output& out) { return RunWrite(s, out, *file); }};
}

}  // namespace ombrel::cli
