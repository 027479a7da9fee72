// `adapters`: every adapter with its chip, serial, place, CBUS2/CBUS3 functions and whether
// it can switch a unit, with the fix in one line.
#include <CLI/CLI.hpp>

#include "cli/Commands.h"
#include "dongle/AccessAdvice.h"
#include "dongle/AdapterSetup.h"
#include "dongle/InstalledRule.h"
#include "dongle/Text.h"

namespace ombrel::cli {
namespace {

// What is wrong and what to do, looked up, in one line.
std::string VerdictLine(const AdapterCheck& c) {
    const unsigned long port = c.entry.portId;
    switch (c.report.verdict) {
        case AdapterVerdict::Ready:
            return _("bereit");
        case AdapterVerdict::NotSetUp:
            return Format(_("nicht eingerichtet (CBUS2/CBUS3 nicht I/O) - Abhilfe: \"ombrel "
                            "adapter setup --port %lu\""),
                          port);
        case AdapterVerdict::Blank:
            return _(
                "EEPROM leer - der Adapter hat keine Einstellungen; mit dem Werkzeug des "
                "Herstellers neu beschreiben oder den Adapter tauschen");
        case AdapterVerdict::BadChecksum:
            return _(
                "EEPROM beschädigt (Prüfsumme falsch) - eine Sicherung mit \"ombrel "
                "adapter restore\" zurückschreiben oder den Adapter tauschen");
        case AdapterVerdict::UnknownChip:
            break;
    }
    return _("unbekannter Chip - nur FT232R und FT-X tragen ein Gerät");
}

Outcome RunAdapters(Session& session, Output& out) {
    std::vector<RefusedAdapter> refused;
    const std::vector<AdapterEntry> found = session.listAdapters(&refused);
    Json adapters = Json::array();
    for (const AdapterEntry& entry : found) {
        const AdapterCheck c = CheckAdapter(session.adapters(), entry);
        const AdapterChip chip = AdapterChipFromType(entry.type);
        const std::string location = entry.location.empty() ? "-" : entry.location;
        if (c.status != FtStatus::Ok) {
            out.line(std::to_string(entry.portId) + "\t" + AdapterChipName(chip) + "\t" + location +
                     "\t" + _("EEPROM nicht lesbar"));
            adapters.push_back(Json{{"port", entry.portId},
                                    {"chip", AdapterChipName(chip)},
                                    {"location", entry.location},
                                    {"verdict", "unreadable"}});
            continue;
        }
        const std::string cbus2 = CbusFunctionName(chip, c.report.cbus2);
        const std::string cbus3 = CbusFunctionName(chip, c.report.cbus3);
        const std::string serial = c.report.serial.empty() ? "-" : c.report.serial;
        out.line(std::to_string(entry.portId) + "\t" + AdapterChipName(chip) + "\t" + serial +
                 "\t" + location + "\tCBUS2=" + cbus2 + "\tCBUS3=" + cbus3 + "\t" + VerdictLine(c));
        adapters.push_back(Json{
            {"port", entry.portId},
            {"chip", AdapterChipName(chip)},
            {"serial", c.report.serial},
            {"location", entry.location},
            {"cbus2", cbus2},
            {"cbus3", cbus3},
            {"checksum_valid", c.report.storedChecksum == c.report.computedChecksum},
            {"verdict", AdapterVerdictKey(c.report.verdict)},
            {"fix", c.report.verdict == AdapterVerdict::Ready ? std::string() : VerdictLine(c)}});
    }
    Json refusedJson = Json::array();
    for (const RefusedAdapter& r : refused)
        refusedJson.push_back(
            Json{{"location", r.location},
                 {"cause", r.status == FtStatus::AccessDenied ? "access denied" : "busy"}});
    const std::vector<std::string> advice = AccessAdviceLines(refused, InstalledUdevRule());
    out.set("adapters", adapters);
    out.set("refused", refusedJson);
    out.set("advice", advice);
    std::string joined;
    for (const std::string& line : advice) joined += (joined.empty() ? "" : " ") + line;
    if (found.empty())
        return Failure(ExitCode::NoAdapter, joined.empty() ? _("Kein Adapter gefunden.") : joined);
    if (!joined.empty()) std::fprintf(stderr, "%s\n", joined.c_str());
    return {};
}

}  // namespace

Command RegisterAdapters(CLI::App& app) {
    CLI::App* sub = app.add_subcommand(
        "adapters", _("Adapter prüfen: Chip, Seriennummer, CBUS2/CBUS3 und was zu tun ist"));
    return {sub, RunAdapters};
}

}  // namespace ombrel::cli
