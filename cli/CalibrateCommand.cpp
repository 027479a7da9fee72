// `calibrate`: the service calibration of the three references.
#include <CLI/CLI.hpp>
#include <QDate>
#include <QString>
#include <memory>

#include "checks/CalibrationRun.h"
#include "cli/Commands.h"
#include "dongle/Text.h"
#include "settings/ReadoutRun.h"

namespace ombrel::cli {
namespace {

struct CalibrateOptions {
    std::string initials;
    std::string date;
};

// One to three characters, each with a byte in Latin-1, as the unit stores them.
std::optional<std::array<std::uint8_t, 3>> ParseInitials(const std::string& text) {
    const QList<uint> characters = QString::fromStdString(text).toUcs4();
    if (characters.isEmpty() || characters.size() > 3) return {};
    std::array<std::uint8_t, 3> bytes{};
    for (qsizetype i = 0; i < characters.size(); ++i) {
        if (characters[i] > 0xFF || characters[i] < 0x20) return {};
        bytes[static_cast<std::size_t>(i)] = TesterInitialByte(characters[i]);
    }
    return bytes;
}

// YYYY-MM-DD, a real day, in the years one byte from 2000 can hold.
std::optional<LocalDate> ParseDate(const std::string& text) {
    const QDate date = QDate::fromString(QString::fromStdString(text), Qt::ISODate);
    if (!date.isValid() || text.size() != 10 || date.year() < 2000 || date.year() > 2255) return {};
    return LocalDate{date.year(), date.month(), date.day()};
}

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
    session.platform().sleepMs(kBeforeCalibrationMs);
    if (!speed) return Failure(ExitCode::NoAnswer, NoAnswerText());

    CalibrationRequest request;
    request.previousSpeed = static_cast<std::uint8_t>(*speed);
    request.initials = *initials;
    request.date = date;
    request.readReaction = [&session] { return QuietReaction(session); };
    const CalibrationOutcome calibration = RunCalibration(session.link(), request);
    for (const std::string& line : session.log().lines()) out.line(line);
    out.set("firstCalibration", calibration.firstCalibration);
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
    auto options = std::make_shared<CalibrateOptions>();
    CLI::App* sub = app.add_subcommand(
        "calibrate", _("Referenzwerte abgleichen; beim ersten Mal Datum und Prüfer speichern"));
    sub->add_option("--initials", options->initials, _("Kürzel des Prüfers, bis zu drei Zeichen"))
        ->required();
    sub->add_option("--date", options->date, _("Kalibrierdatum JJJJ-MM-TT (Vorgabe: heute)"));
    return {sub, [options](Session& s, Output& out) { return RunCalibrate(s, out, *options); }};
}

}  // namespace ombrel::cli
