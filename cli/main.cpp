// ombrel: the device operations of the setup window, for scripts and production stations.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <vector>

#include "cli/Commands.h"
#include "cli/Console.h"
#include "cli/Station.h"
#include "dongle/Text.h"
#include "locale/Localisation.h"

namespace {

using namespace ombrel;
using namespace ombrel::cli;

// Scans the raw arguments before parsing, skipping the program name at index 0, so that even a
// parse error can be written as JSON; --json counts wherever it stands, before or after the
// subcommand.
bool JsonWanted(const std::vector<std::string>& arguments) {
    for (std::size_t i = 1; i < arguments.size(); ++i)
        if (arguments[i] == "--json") return true;
    return false;
}

int Run(int argc, char** argv) {
    // Console and text domain are set up before the first _() lookup below.
    PrepareConsole();
    SetUpTextDomain(ProgramFolder(argv[0]));
    std::vector<std::string> arguments = Utf8Arguments(argc, argv);
    UseLanguage("en");

    CLI::App app(_("Einrichten von Taster-Geräten über einen Dongle, ohne Fenster"), "ombrel");
    app.footer(
        _("Rückgabewerte: 0 Erfolg; 1 das Gerät hat geantwortet, der Vorgang ist aber "
          "fehlgeschlagen; 2 Aufruf- oder Dateifehler; 3 kein Adapter, unbekannte "
          "Port-ID oder Zugriff verweigert; 4 keine oder falsche Antwort vom Gerät.") +
        std::string(" ") +
        _("Mit mehreren Adaptern (--port all oder eine Liste): 0, wenn jeder Adapter erfolgreich "
          "war, sonst der Rückgabewert des ersten fehlgeschlagenen Adapters in der Reihenfolge "
          "der Port-IDs."));
    // The version text comes back through CallForVersion, caught below.
    app.set_version_flag("--version", "ombrel 5.32", _("Version ausgeben und beenden"));
    app.set_help_flag("-h,--help", _("Diese Hilfe ausgeben und beenden"));
    GlobalOptions global;
    std::vector<std::string> ports;
    std::string stationLog;
    // With the comma delimiter, "--port 1,2" and "--port 1 --port 2" both fill `ports` with two
    // entries.
    app.add_option("--port", ports,
                   _("Port-ID des Adapters (Vorgabe: der erste); all für jeden Adapter, oder "
                     "mehrere Port-IDs durch Kommas getrennt oder mit wiederholter Option: dann "
                     "auf allen zugleich"))
        ->delimiter(',')
        ->allow_extra_args(false)
        ->option_text("ID|all|ID,ID,...");
    app.add_option("--log", stationLog,
                   _("Stationsprotokoll: je Adapter und Befehl eine JSON-Zeile an DATEI anhängen"))
        ->option_text("FILE");
    // IsMember rejects any backend name but these two at parse time.
    app.add_option("--backend", global.backend,
                   _("Adapter-Bibliothek: libftdi (Vorgabe unter Linux) oder d2xx (FTDIs "
                     "D2XX-Treiber, Vorgabe unter Windows); ohne die Option gilt OMBREL_BACKEND"))
        ->check(CLI::IsMember({"libftdi", "d2xx"}))
        ->option_text("libftdi|d2xx");
    app.add_flag(
        "--json", global.json,
        _("Ergebnisse als ein JSON-Dokument ausgeben (watch: eine JSON-Zeile je Abfrage)"));
    // expected(0, 1) lets --simulate stand bare; that case is caught after parsing, where a count
    // above zero with an empty value becomes kSimulateWithoutFile.
    CLI::Option* simulate =
        app.add_option("--simulate", global.simulate,
                       _("Simuliertes Gerät; mit =DATEI.json wird sein Zustand dort geladen und "
                         "gespeichert"))
            ->expected(0, 1)
            ->option_text("[=STATE.json]");
    app.add_option("--sim-adapters", global.simAdapters,
                   _("Mit --simulate: so viele simulierte Adapter mit je einem Gerät (1-32); "
                     "die Zustandsdatei hält jedes Gerät unter seiner Port-ID"))
        ->check(CLI::Range(1, 32))
        ->option_text("N");
    app.add_flag("--keep-connected", global.keepConnected,
                 _("Gerät am Ende im Kommunikationsmodus lassen"));
    app.add_flag("-v,--verbose", global.verbose, _("Protokoll und Datenverkehr ausgeben"));
    app.add_flag("-q,--quiet", global.quiet, _("Keine Fortschrittsanzeige"));
    // Exactly one subcommand must be given.
    app.require_subcommand(1);

    const std::vector<Command> commands = {
        RegisterList(app),    RegisterRead(app),  RegisterWrite(app),     RegisterCheck(app),
        RegisterVersion(app), RegisterInfo(app),  RegisterCalibrate(app), RegisterWatch(app),
        RegisterFlash(app),   RegisterImage(app), RegisterEeprom(app),    RegisterAdapters(app),
        RegisterAdapter(app)};
    // Fallthrough lets global options such as --json or --port follow a subcommand or a nested
    // subcommand and still reach the main app.
    for (const Command& command : commands) {
        command.parsed->fallthrough();
        for (CLI::App* nested : command.parsed->get_subcommands({})) nested->fallthrough();
    }

    // Built from JsonWanted rather than global.json, which parsing has not filled yet, so that
    // parse errors below already come out in the requested form.
    Output out(JsonWanted(arguments));
    try {
        // CLI11 takes the arguments last first, without the program's name.
        std::vector<std::string> reversed(arguments.rbegin(), arguments.rend() - 1);
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        // Help and version print and return 0 without going through Output, so they stay plain
        // text even with --json.
        std::fputs(app.help().c_str(), stdout);
        return 0;
    } catch (const CLI::CallForAllHelp&) {
        std::fputs(app.help("", CLI::AppFormatMode::All).c_str(), stdout);
        return 0;
    } catch (const CLI::CallForVersion& e) {
        std::printf("%s\n", e.what());
        return 0;
    } catch (const CLI::RequiredError& e) {
        // Also what an unknown subcommand gives: nothing took it.
        const bool noCommand = app.get_subcommands().empty();
        return out.finish(Failure(ExitCode::BadInput,
                                  noCommand
                                      ? _("Unbekannter oder fehlender Befehl; siehe ombrel --help")
                                      : std::string(e.what())));
    } catch (const CLI::ParseError& e) {
        // Every other parse error, such as a value outside --sim-adapters' 1-32, is a call error.
        return out.finish(Failure(ExitCode::BadInput, e.what()));
    }

    if (simulate->count() > 0 && global.simulate.empty()) global.simulate = kSimulateWithoutFile;
    std::string badPort;
    const std::optional<PortSelection> selection = ParsePortSelection(ports, badPort);
    // One port ID (or none) runs as it always has; a bad one is the session's to report.
    const bool station = ports.size() > 1 || (selection && selection->station());
    if (station && !selection)
        return out.finish(
            Failure(ExitCode::BadInput, Format(_("Ungültige Port-ID: %s"), badPort.c_str())));
    // A single port goes to the session as written, unparsed.
    if (!station && !ports.empty()) global.port = ports.front();
    // The first parsed command runs; a command without usesAdapters, and list, run singly even
    // when several ports were given.
    for (const Command& command : commands) {
        if (!command.parsed->parsed()) continue;
        if (station && command.usesAdapters && command.parsed->get_name() != "list")
            return RunStation(global, *selection, command, stationLog, out);
        return RunSingle(global, command, stationLog, out);
    }
    // Reached only when no registered command was parsed.
    return out.finish(
        Failure(ExitCode::BadInput, _("Unbekannter oder fehlender Befehl; siehe ombrel --help")));
}

}  // namespace

// Any std::exception that escapes Run is printed with the program's name and ends with the
// OperationFailed code instead of terminating the process.
int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ombrel: %s\n", e.what());
        return static_cast<int>(ExitCode::OperationFailed);
    }
}
