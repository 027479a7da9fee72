// `adapter setup` and `adapter restore`: CBUS2 and CBUS3 of the adapter's own EEPROM made
// I/O, or a backup put back, with a backup first and a read-back at the end.
#include <CLI/CLI.hpp>
#include <fstream>
#include <iterator>
#include <optional>

#include "cli/Commands.h"
#include "cli/Console.h"
#include "cli/StationPorts.h"
#include "dongle/AdapterSetup.h"
#include "dongle/Text.h"
#include "dongle/Utf8Path.h"

namespace ombrel::cli {
namespace {

struct AdapterOptions {
    CLI::App* setup = nullptr;
    CLI::App* restore = nullptr;
    bool yes = false;
    std::string backupFolder = ".";
    std::string file;
};

std::string Timestamp() {
    const std::tm t = LocalTime(std::time(nullptr));
    char text[20];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &t);
    return text;
}

std::string WordList(const std::vector<unsigned>& words) {
    std::string list;
    for (unsigned w : words) list += Format("%s0x%02X", list.empty() ? "" : " ", w);
    return list;
}

Outcome Report(const SetupOutcome& o, std::uint32_t port, bool restoring, Output& out) {
    out.set("port", port);
    out.set("result", SetupResultKey(o.result));
    out.set("backup", o.backupPath);
    out.set("words", o.words);
    const char* backup = o.backupPath.c_str();
    switch (o.result) {
        case SetupResult::Done:
            out.line(restoring ? _("Sicherung zurückgeschrieben und geprüft.")
                               : _("Adapter eingerichtet: CBUS2 und CBUS3 sind I/O; geprüft."));
            out.line(Format(_("Sicherung: %s"), backup));
            out.line(
                _("Antwortet das Gerät weiterhin nicht, den Adapter einmal abziehen und "
                  "wieder einstecken."));
            return {};
        case SetupResult::NothingToDo:
            out.line(_("Nichts zu tun: der Adapter ist schon so eingerichtet."));
            return {};
        case SetupResult::NotFound:
            return Failure(ExitCode::NoAdapter,
                           Format(_("Kein Adapter mit der Port-ID %lu gefunden."),
                                  static_cast<unsigned long>(port)));
        case SetupResult::ReadFailed:
            return Failure(ExitCode::OperationFailed,
                           _("Das EEPROM des Adapters ist nicht lesbar."));
        case SetupResult::UnknownChip:
            return Failure(ExitCode::OperationFailed,
                           _("Unbekannter Chip: nur FT232R und FT-X werden eingerichtet."));
        case SetupResult::NotUsable:
            return Failure(
                ExitCode::OperationFailed,
                o.before.verdict == AdapterVerdict::Blank
                    ? _("Das EEPROM des Adapters ist leer; daran wird nichts geändert. Mit dem "
                        "Werkzeug des Herstellers neu beschreiben oder den Adapter tauschen.")
                    : _("Die Prüfsumme des Adapter-EEPROMs ist falsch; daran wird nichts "
                        "geändert. Eine Sicherung mit \"ombrel adapter restore\" zurückschreiben "
                        "oder den Adapter tauschen."));
        case SetupResult::WrongBackup:
            return Failure(ExitCode::BadInput,
                           _("Die Datei ist keine gültige Sicherung dieses Adapters."));
        case SetupResult::BackupFailed:
            return Failure(ExitCode::BadInput,
                           _("Die Sicherung konnte nicht geschrieben werden; nichts geändert."));
        case SetupResult::Declined:
            return Failure(ExitCode::BadInput,
                           _("Nicht bestätigt (--yes fehlt); nichts geändert."));
        case SetupResult::NotSupported:
            return Failure(ExitCode::OperationFailed,
                           _("Dieses Adapter-Backend kann das EEPROM nicht schreiben; nichts "
                             "geändert (--backend libftdi wählen)."));
        case SetupResult::WriteFailed:
            return Failure(ExitCode::OperationFailed,
                           Format(_("Schreiben bei Wort 0x%02X abgebrochen (Adapter abgezogen?). "
                                    "Den Adapter wieder einstecken und \"ombrel adapter restore "
                                    "--port %lu %s\" ausführen."),
                                  o.failedWord, static_cast<unsigned long>(port), backup));
        case SetupResult::NotBack:
            return Failure(ExitCode::OperationFailed,
                           Format(_("Der Adapter ist nach dem Neustart nicht wieder da; abziehen, "
                                    "wieder einstecken und mit \"ombrel adapters\" prüfen. "
                                    "Sicherung: %s"),
                                  backup));
        case SetupResult::DidNotStick:
            return Failure(ExitCode::OperationFailed,
                           Format(_("Der Adapter hat das Geschriebene nicht behalten (Nachbau?). "
                                    "Sicherung: %s"),
                                  backup));
    }
    return Failure(ExitCode::OperationFailed, "?");
}

Outcome RunAdapter(Session& session, Output& out, const AdapterOptions& options) {
    const std::optional<std::uint32_t> parsed = ParsePortId(session.options().port);
    if (!parsed)
        return Failure(ExitCode::BadInput,
                       _("Bitte den Adapter mit --port angeben (siehe \"ombrel adapters\")."));
    const bool restoring = options.restore->parsed();
    SetupRequest request;
    const std::uint32_t port = *parsed;
    request.portId = port;
    request.backupFolder = options.backupFolder;
    request.timestamp = Timestamp();
    if (restoring) {
        std::ifstream in(Utf8Path(options.file), std::ios::binary);
        const std::vector<char> bytes{std::istreambuf_iterator<char>(in),
                                      std::istreambuf_iterator<char>()};
        // The stream's own eof flag stays unset when a streambuf iterator reads it to its
        // end, so only the byte count tells a whole image.
        if (!in.is_open() || bytes.size() != kAdapterEepromBytes)
            return Failure(ExitCode::BadInput,
                           _("Die Datei ist keine gültige Sicherung dieses Adapters."));
        AdapterEepromImage image{};
        std::copy(bytes.begin(), bytes.end(), image.begin());
        request.restore = image;
    }
    const bool ask = !options.yes;
    request.confirm = [&](const AdapterEepromReport& found, const std::vector<unsigned>& words) {
        if (!ask) return true;
        const std::string question =
            Format(_("Adapter %lu (%s, Seriennummer %s): EEPROM-Wörter %s werden geschrieben. "
                     "Fortfahren?"),
                   static_cast<unsigned long>(port), AdapterChipName(found.chip),
                   found.serial.empty() ? "-" : found.serial.c_str(), WordList(words).c_str());
        return !out.json() && session.platform().askYesNo(question);
    };
    return Report(SetUpAdapter(session.adapters(), request), port, restoring, out);
}

}  // namespace

Command RegisterAdapter(CLI::App& app) {
    auto options = std::make_shared<AdapterOptions>();
    CLI::App* sub = app.add_subcommand("adapter", _("Das EEPROM eines Adapters einrichten"));
    sub->require_subcommand(1);
    options->setup = sub->add_subcommand(
        "setup", _("CBUS2 und CBUS3 auf I/O stellen, sonst nichts (mit Sicherung)"));
    options->restore =
        sub->add_subcommand("restore", _("Eine Sicherung des Adapter-EEPROMs zurückschreiben"));
    options->restore->add_option("file", options->file, _("Sicherungsdatei"))->required();
    for (CLI::App* nested : {options->setup, options->restore}) {
        nested->add_flag("-y,--yes", options->yes, _("Nicht nachfragen"));
        nested->add_option("--backup-dir", options->backupFolder,
                           _("Ordner für die Sicherung (Vorgabe: der aktuelle)"));
    }
    return {sub, [options](Session& s, Output& out) { return RunAdapter(s, out, *options); }};
}

}  // namespace ombrel::cli
