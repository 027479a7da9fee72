// `read`: settings, identity, references and live values; optionally a settings file.
#include <CLI/CLI.hpp>
#include <memory>

#include "cli/Commands.h"
#include "cli/UnitReport.h"
#include "dongle/Text.h"
#include "settings/ReadoutRun.h"
#include "settings/SettingsFile.h"

namespace ombrel::cli {
namespace {

// An empty `file` means no settings file is written; `legend` is stored as the file's description.
struct ReadOptions {
    std::string file;
    std::string legend;
};

// Connects, reads the unit out and reports it. A failed readout is NoAnswer (exit 4). The report
// is written before the optional save, so a failure to save still leaves the read values in the
// output.
Outcome RunRead(Session& session, Output& out, const ReadOptions& options) {
    if (Outcome connected = session.connect(); connected.failed()) return connected;
    const ReadoutOutcome read = ReadOutSettings(session.link(), {});
    if (!read.ok) return Failure(ExitCode::NoAnswer, NoAnswerText());
    ReportReadout(read.reply(), out);
    // Without -o the readout alone is the command's result.
    if (options.file.empty()) return {};
    const SettingsSaveResult saved =
        SaveSettingsFile(options.file, {read.reply().Settings(), options.legend});
    // The saver's own error text becomes the failure line, with BadInput (exit 2).
    if (!saved.ok()) return Failure(ExitCode::BadInput, saved.error);
    return {};
}

}  // namespace

Command RegisterRead(CLI::App& app) {
    // Shared so the parsed options outlive registration and are read when the lambda runs.
    auto options = std::make_shared<ReadOptions>();
    CLI::App* sub = app.add_subcommand(
        "read", _("Gerät auslesen: Einstellungen, Kennung, Referenzen und Messwerte"));
    sub->add_option("-o,--output", options->file,
                    _("Die Einstellungen zusätzlich als Einstellungsdatei speichern"));
    sub->add_option("--legend", options->legend, _("Beschreibung in der Einstellungsdatei"));
    return {sub, [options](Session& s, Output& out) { return RunRead(s, out, *options); }};
}

}  // namespace ombrel::cli
