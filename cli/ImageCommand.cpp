// `image`: the update's file handling as a dry run; no unit is involved.
#include <CLI/CLI.hpp>
#include <memory>

#include "cli/Commands.h"
#include "dongle/AtomicFile.h"
#include "dongle/Text.h"
#include "firmware/UpdateCommand.h"

namespace ombrel::cli {
namespace {

// Filled in by CLI11 while parsing; an empty `output` means no program image is written.
struct ImageOptions {
    std::string file;
    std::string output;
};

// Pads to at least four upper-case hex digits after "0x": 255 gives "0x00FF", and 14848 gives
// "0x3A00". The 16-byte buffer holds "0x", up to eight digits and the terminator.
std::string Hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(value));
    return text;
}

// Views the byte vector as characters and hands it to ReplaceFileAtomically; the result is that
// call's success.
bool WriteImage(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    return ReplaceFileAtomically(
        path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// Reads the file the way the update would and reports what is left; the session is never touched,
// so no adapter is opened. The summary is written before any failure, and the image file only
// after a summary with program data.
Outcome RunImage(Session&, Output& out, const ImageOptions& options) {
    UpdateImage image;
    const ImageSummary summary = SummariseUpdateImage(options.file, image);
    switch (summary.read) {
        case ImageRead::CannotOpen:
            return Failure(ExitCode::BadInput,
                           Format(_("Datei %s kann nicht gelesen werden"), options.file.c_str()));
        // The looked-up message may end in newlines. They are stripped so the parser's detail
        // follows on the same line, because a failure carries exactly one line.
        case ImageRead::NotHex: {
            std::string line =
                Format(_("Fehler: Datei %s ist kein gueltges Hex-File\n"), options.file.c_str());
            while (!line.empty() && line.back() == '\n') line.pop_back();
            if (!summary.hexError.empty()) line += " (" + summary.hexError + ")";
            return Failure(ExitCode::BadInput, line);
        }
        case ImageRead::Ok:
        case ImageRead::NoProgramData:
            break;
    }
    // With no program data the summary is still printed, with a dash and zero blocks, so the two
    // drop counts show where the data went before the failure ends the command.
    const bool empty = summary.read == ImageRead::NoProgramData;
    out.line("HighestAddress " + (empty ? std::string("-") : Hex(summary.highestAddress)));
    out.line("Blocks " + std::to_string(empty ? 0 : summary.blocks));
    out.line("DroppedOutside " + std::to_string(summary.dropped.outsideRegions));
    out.line("DroppedStraddling " + std::to_string(summary.dropped.pastRegionEnd));
    // In JSON the missing highest address is null, not a number.
    out.set("highestAddress", empty ? Json() : Json(summary.highestAddress));
    out.set("blocks", empty ? 0 : summary.blocks);
    out.set("droppedOutside", summary.dropped.outsideRegions);
    out.set("droppedStraddling", summary.dropped.pastRegionEnd);
    // The keys above are already set, and finish() writes the JSON document on failure too, so a
    // script still sees the drop counts.
    if (empty)
        return Failure(ExitCode::BadInput,
                       Format(_("Fehler: Datei %s enthält keine Daten für den Programmbereich"),
                              options.file.c_str()));
    // Writing is tried only when program data exists. A file that cannot be written is also
    // BadInput (exit 2).
    if (!options.output.empty() && !WriteImage(options.output, ProgramImageBytes(image)))
        return Failure(ExitCode::BadInput,
                       Format(_("nach %s kann nicht geschrieben werden"), options.output.c_str()));
    return {};
}

}  // namespace

Command RegisterImage(CLI::App& app) {
    // Shared so that the options CLI11 fills while parsing live on in the run lambda after this
    // function returns.
    auto options = std::make_shared<ImageOptions>();
    CLI::App* sub = app.add_subcommand(
        "image", _("HEX-Datei wie beim Update lesen und zusammenfassen, ohne Gerät"));
    sub->add_option("file", options->file, _("Firmware-Datei (.hex)"))->required();
    sub->add_option("-o,--output", options->output,
                    _("Das Programmabbild (14848 Bytes) in diese Datei schreiben"));
    return {sub, [options](Session& s, Output& out) { return RunImage(s, out, *options); }, false};
}

}  // namespace ombrel::cli
