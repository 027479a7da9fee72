// `flash`: firmware from an Intel HEX file into the unit.

#include <CLI/CLI.hpp>
#include <memory>

#include "cli/Commands.h"
#include "cli/Console.h"
#include "cli/FlashProgress.h"
#include "dongle/Text.h"
#include "firmware/UpdateRun.h"

namespace ombrel::cli {
namespace {

// `yes` skips the confirmation prompt.
struct FlashOptions {
    std::string file;
    bool yes = false;
};

// What the update's file handling says about a file it cannot use, as one line.
std::string ImageProblem(ImageRead read, const std::string& file) {
    // Called only with a failed read; Ok yields an empty line.
    switch (read) {
        case ImageRead::CannotOpen:
            return Format(_("Datei %s kann nicht gelesen werden"), file.c_str());
        case ImageRead::NotHex: {
            // The catalog entry ends in a line break, which is stripped so the failure stays one
            // line.
            std::string line =
                Format(_("Fehler: Datei %s ist kein gueltges Hex-File\n"), file.c_str());
            while (!line.empty() && line.back() == '\n') line.pop_back();
            return line;
        }
        case ImageRead::NoProgramData:
            return Format(_("Fehler: Datei %s enthält keine Daten für den Programmbereich"),
                          file.c_str());
        case ImageRead::Ok:
            break;
    }
    return {};
}

// The abort's reason and, after it, that the unit still waits in update mode.
std::string FlashFailureLine(const CollectingLog& log) {
    // When the last log line is only this notice, the line before it (the abort's reason) is put
    // in front. For example, "Timeout" followed by the notice becomes "Timeout Gerät ist noch im
    // Updatemodus! …". Embedded line breaks then become spaces.
    const std::string stillWaiting =
        _("Gerät ist noch im Updatemodus! Verlassen durch Ausschalten!");
    const std::vector<std::string>& lines = log.lines();
    std::string line = log.lastLine();
    if (line == stillWaiting && lines.size() >= 2) line = lines[lines.size() - 2] + " " + line;
    for (char& c : line)
        if (c == '\n') c = ' ';
    return line;
}

Outcome RunFlash(Session& session, Output& out, const FlashOptions& options) {
    {
        // The file is read as the update will read it before the unit hears anything.
        UpdateImage image;
        // The image is read only to check it and dropped at the end of the block; RunUpdate gets
        // the file again through chooseFile.
        if (const ImageRead read = ReadUpdateImage(options.file, image); read != ImageRead::Ok)
            return Failure(ExitCode::BadInput, ImageProblem(read, options.file));
    }
    // Refusing the prompt fails with BadInput before the unit is connected.
    if (!options.yes &&
        !session.platform().askYesNo(
            _("ACHTUNG:\nDas Update wird auf eigene Gefahr durchgeführt.\n\nWird ein laufendes "
              "Update unterbrochen,\nso ist das Gerät nicht mehr funktionsfähig!\n\nIch erkläre "
              "mich damit einverstanden.\n")))
        return Failure(ExitCode::BadInput, _("Update nicht bestätigt (--yes fehlt)."));
    if (Outcome connected = session.connect(); connected.failed()) return connected;

    // Progress stays silent in quiet mode and with JSON output, so only the result reaches
    // standard output.
    FlashProgress progress(session.clock(), session.options().quiet || out.json(),
                           StandardErrorIsTerminal(), session.progressLine());
    UpdateSteps steps;
    // The update opens no adapter of its own and reuses the session's handle.
    steps.openAdapter = [&session] { return session.handle(); };
    steps.chooseFile = [&options] { return std::optional<std::string>(options.file); };
    const UpdateResult result = RunUpdate(session.adapters(), session.platform(), session.log(),
                                          session.handle(), session.portId(), progress, steps);
    switch (result) {
        case UpdateResult::Programmed: {
            // `blocks()` is the maximum announced by ShowProgress; a failed run reports the
            // position it reached instead.
            out.set("blocks", progress.blocks());
            const auto seconds =
                std::chrono::duration_cast<std::chrono::seconds>(progress.elapsed()).count();
            // A station's board shows each adapter's end on its own line instead.
            if (!session.options().quiet && !session.progressLine())
                std::fprintf(stderr, "%s\n",
                             Format(_("Update: %d Blöcke in %ld s programmiert."),
                                    progress.blocks(), static_cast<long>(seconds))
                                 .c_str());
            out.line(_("Programmierung erfolgreich!"));
            return {};
        }
        case UpdateResult::Failed:
            out.set("blocks", progress.blocksDone());
            return Failure(ExitCode::OperationFailed, FlashFailureLine(session.log()));
        // Both adapter failures are reported with the session's port id.
        case UpdateResult::NoAdapter:
        case UpdateResult::NoUpdateAdapter:
            return Failure(ExitCode::NoAdapter,
                           Format(_("Adapter %lu lässt sich nicht öffnen."),
                                  static_cast<unsigned long>(session.portId())));
        case UpdateResult::SwitchFailed:
            return Failure(ExitCode::NoAnswer, session.log().lastLine());
        // Cancelled and NoImage end as BadInput, with the log's last line or lines as the reason.
        case UpdateResult::Cancelled:
        case UpdateResult::NoImage:
            break;
    }
    // Also reached by any result that the switch does not list.
    return Failure(ExitCode::BadInput, FlashFailureLine(session.log()));
}

}  // namespace

// The options are shared so the run lambda outlives this function.
Command RegisterFlash(CLI::App& app) {
    auto options = std::make_shared<FlashOptions>();
    CLI::App* sub =
        app.add_subcommand("flash", _("Firmware aus einer Intel-HEX-Datei in das Gerät laden"));
    sub->add_option("file", options->file, _("Firmware-Datei (.hex)"))->required();
    sub->add_flag("-y,--yes", options->yes, _("Nicht nachfragen"));
    return {sub, [options](Session& s, Output& out) { return RunFlash(s, out, *options); }};
}

}  // namespace ombrel::cli
