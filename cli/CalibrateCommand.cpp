// `calibrate`: the service calibration of the three references.
#include <CLI/CLI.hpp>
#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "checks/CalibrationRun.h"
#include "cli/Commands.h"
#include "dongle/Text.h"
#include "settings/ReadoutRun.h"
#include "settings/Utf8.h"

namespace ombrel::cli {
namespace {

// Both fields hold the raw option text and are only checked in RunCalibrate; an empty `date`
// leaves the request's date unset.
struct CalibrateOptions {
    std::string initials;
    std::string date;
};

// One to three characters, each with a byte in Latin-1, as the unit stores them.
std::optional<std::array<std::uint8_t, 3>> ParseInitials(const std::string& text) {
    const auto characters = DecodeUtf8(text);
    // Text that is not valid UTF-8, empty text and more than three characters are all rejected, so
    // "ABCD" fails on its count.
    if (!characters || characters->empty() || characters->size() > 3) return {};
    // Zero-initialised, so the unused slots of one- or two-character initials stay 0.
    std::array<std::uint8_t, 3> bytes{};
    for (std::size_t i = 0; i < characters->size(); ++i) {
        const char32_t c = (*characters)[i];
        // Control characters below 0x20 and anything outside Latin-1 are refused: "é" (U+00E9)
        // passes, "€" (U+20AC) does not.
        if (c > 0xFF || c < 0x20) return {};
        bytes[i] = TesterInitialByte(c);
    }
    return bytes;
}

// YYYY-MM-DD, a real day, in the years one byte from 2000 can hold.
std::optional<LocalDate> ParseDate(const std::string& text) {
    // Reads `count` decimal digits from `from`. It is called only after the length check below, so
    // every index lies inside the ten characters.
    const auto digits = [&](std::size_t from, std::size_t count) -> std::optional<int> {
        int value = 0;
        for (std::size_t i = from; i < from + count; ++i) {
            if (text[i] < '0' || text[i] > '9') return {};
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return {};
    const auto year = digits(0, 4), month = digits(5, 2), day = digits(8, 2);
    // The year limits keep the year minus 2000 within one byte (0 to 255).
    if (!year || !month || !day || *year < 2000 || *year > 2255) return {};
    const std::chrono::year_month_day date{std::chrono::year(*year),
                                           std::chrono::month(static_cast<unsigned>(*month)),
                                           std::chrono::day(static_cast<unsigned>(*day))};
    // This rejects days that do not exist, such as 2023-02-29, month 13 or day 00, which the digit
    // checks let through.
    if (!date.ok()) return {};
    return LocalDate{*year, *month, *day};
}

// The core logs the three calibration results in German without a look-up, as the window
// must show them; the tool gives their catalog entries like every other line.
std::string InToolLanguage(const std::string& line) {
    // Each format is split around "%d" into a prefix and a suffix, and a log line matches when it
    // is the prefix, a number and the suffix. For example, "Abgleich Reaktion [normal] OK: [ 42 ]"
    // gives the number "42", which is then formatted into the translated entry.
    for (const char* format :
         {N_("Abgleich Reaktion [langsam] OK: [ %d ]"), N_("Abgleich Reaktion [normal] OK: [ %d ]"),
          N_("Abgleich Reaktion [schnell] OK: [ %d ]")}) {
        const std::string text(format);
        const std::size_t value = text.find("%d");
        const std::string before = text.substr(0, value);
        const std::string after = text.substr(value + 2);
        // The length test requires at least one character between prefix and suffix.
        if (line.size() <= before.size() + after.size() || line.rfind(before, 0) != 0 ||
            !line.ends_with(after))
            continue;
        const std::string digits =
            line.substr(before.size(), line.size() - before.size() - after.size());
        // A middle part with other characters is not one of these lines, so the next format is
        // tried.
        if (digits.find_first_not_of("-0123456789") != std::string::npos) continue;
        return Format(_(format), std::stoi(digits));
    }
    // Lines matching none of the three formats are shown as logged.
    return line;
}

// Reads the settings with default readout options and yields their reaction value, or nothing when
// the readout fails.
std::optional<int> QuietReaction(Session& session) {
    const ReadoutOutcome read = ReadOutSettings(session.link(), {});
    if (!read.ok) return {};
    return read.reply().Settings().Reaction();
}

Outcome RunCalibrate(Session& session, Output& out, const CalibrateOptions& options) {
    const auto initials = ParseInitials(options.initials);
    if (!initials)
        return Failure(ExitCode::BadInput,
                       Format(_("Ungültige Prüferkürzel: %s (ein bis drei Buchstaben)"),
                              options.initials.c_str()));
    std::optional<LocalDate> date;
    if (!options.date.empty()) {
        date = ParseDate(options.date);
        if (!date)
            return Failure(ExitCode::BadInput,
                           Format(_("Ungültiges Datum: %s (JJJJ-MM-TT)"), options.date.c_str()));
    }
    if (Outcome connected = session.connect(); connected.failed()) return connected;
    const std::optional<int> speed = QuietReaction(session);
    // The pause is taken whether or not the readout succeeded, and only then is a failed readout
    // reported.
    session.platform().sleepMs(kBeforeCalibrationMs);
    if (!speed) return Failure(ExitCode::NoAnswer, NoAnswerText());

    CalibrationRequest request;
    // The reaction read beforehand goes into the request as previousSpeed, narrowed to a byte.
    request.previousSpeed = static_cast<std::uint8_t>(*speed);
    request.initials = *initials;
    request.date = date;
    // Captures the session by reference. This holds because RunCalibration is called and finished
    // within this function.
    request.readReaction = [&session] { return QuietReaction(session); };
    const CalibrationOutcome calibration = RunCalibration(session.link(), request);
    // Every collected log line is printed, whatever the outcome, with the three German result
    // lines converted to the catalog's language.
    for (const std::string& line : session.log().lines()) out.line(InToolLanguage(line));
    out.set("firstCalibration", calibration.firstCalibration);
    // ReferencesFailed and SpeedNotRestored both leave the switch and end as a unit failure with
    // OperationFailed.
    switch (calibration.result) {
        case CalibrationResult::Calibrated:
            return {};
        case CalibrationResult::ReadoutFailed:
            return Failure(ExitCode::NoAnswer, NoAnswerText());
        case CalibrationResult::ReferencesFailed:
        case CalibrationResult::SpeedNotRestored:
            break;
    }
    return session.unitFailure(ExitCode::OperationFailed);
}

}  // namespace

Command RegisterCalibrate(CLI::App& app) {
    // Shared, because CLI11 writes the parsed values into this struct and the run lambda must
    // still reach it after RegisterCalibrate returns.
    auto options = std::make_shared<CalibrateOptions>();
    CLI::App* sub = app.add_subcommand(
        "calibrate", _("Referenzwerte abgleichen; beim ersten Mal Datum und Prüfer speichern"));
    sub->add_option("--initials", options->initials, _("Kürzel des Prüfers, bis zu drei Zeichen"))
        ->required();
    sub->add_option("--date", options->date, _("Kalibrierdatum JJJJ-MM-TT (Vorgabe: heute)"));
    return {sub, [options](Session& s, Output& out) { return RunCalibrate(s, out, *options); }};
}

}  // namespace ombrel::cli
