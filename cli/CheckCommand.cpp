// `check`: a settings file against the unit, without writing anything to it.
#include <CLI/CLI.hpp>
#include <memory>

#include "cli/Commands.h"
#include "dongle/Text.h"
#include "settings/ReadoutRun.h"
#include "settings/SettingsFile.h"

namespace ombrel::cli {
namespace {

Outcome RunCheck(Session& session, Output& out, const std::string& file) {
    // The same strict reading as `write`: a file that would not be written is no gauge.
    if (std::string problem = CheckSettingsFile(file); !problem.empty())
        return Failure(ExitCode::BadInput, problem);
    // The file is loaded only after the strict check passed, and the unit is connected only after
    // that, so a bad file never reaches the unit.
    const SettingsLoadResult loaded = LoadSettingsFile(file);
    if (Outcome connected = session.connect(); connected.failed()) return connected;
    const ReadoutOutcome read = ReadOutSettings(session.link(), {});
    if (!read.ok) return Failure(ExitCode::NoAnswer, NoAnswerText());

    // Settings are compared position by position, on the assumption that both lists come out in
    // the same order. The loop stops at the shorter list.
    const std::vector<NamedSetting> wanted = NamedSettings(loaded.content.record);
    const std::vector<NamedSetting> found = NamedSettings(read.reply().Settings());
    Json differences = Json::array();
    for (std::size_t i = 0; i < wanted.size() && i < found.size(); ++i) {
        if (wanted[i].value == found[i].value) continue;
        out.line(
            Format(_("%s: Datei %u, Gerät %u"), wanted[i].key, wanted[i].value, found[i].value));
        differences.push_back(
            Json{{"setting", wanted[i].key}, {"file", wanted[i].value}, {"unit", found[i].value}});
    }
    // The list of differences is set even when it is empty, so JSON output always carries the key.
    out.set("differences", differences);
    // For example, three mismatches give OperationFailed with "3" in the message; none gives the
    // agreement line and success.
    if (!differences.empty())
        return Failure(ExitCode::OperationFailed,
                       Format(_("Von der Datei weichen %d Einstellungen ab."),
                              static_cast<int>(differences.size())));
    out.line(_("Alle Einstellungen stimmen mit der Datei überein."));
    return {};
}

}  // namespace

Command RegisterCheck(CLI::App& app) {
    auto file = std::make_shared<std::string>();
    CLI::App* sub = app.add_subcommand(
        "check", _("Einstellungen des Geräts mit einer Einstellungsdatei vergleichen, ohne zu "
                   "schreiben"));
    sub->add_option("file", *file, _("Einstellungsdatei (.ini)"))->required();
    // The lambda keeps the shared string alive until the parsed file name is used.
    return {sub, [file](Session& s, Output& out) { return RunCheck(s, out, *file); }};
}

}  // namespace ombrel::cli
