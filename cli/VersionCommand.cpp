// `version` and `info`: the unit's identity and its history, as the window's buttons give them.
#include <CLI/CLI.hpp>
#include <cstdio>

#include "cli/Commands.h"
#include "cli/UnitReport.h"
#include "dongle/Text.h"
#include "settings/UnitIdentity.h"

namespace ombrel::cli {
namespace {

Outcome RunVersion(Session& session, Output& out) {
    if (Outcome connected = session.connect(); connected.failed()) return connected;
    const VersionOutcome version = ReadUnitVersion(session.link());
    if (version.result != VersionResult::Read) return session.unitFailure(ExitCode::NoAnswer);
    const IdentityAnswer& id = version.identity;
    // The log's lines are the window's answer: version, ID, and whether this program fits.
    for (const std::string& line : session.log().lines()) out.line(line);
    out.set("firmware", VersionText(id.firmwareVersion()));
    out.set("id", id.unitId());
    out.set("requiredManager", VersionText(id.requiredManagerVersion()));
    out.set("compatible", version.compatible());
    return {};
}

Outcome RunInfo(Session& session, Output& out) {
    if (Outcome connected = session.connect(); connected.failed()) return connected;
    session.log().ClearLog();
    const UnitInfo info = ReadUnitInfo(session.link());
    for (const std::string& line : session.log().lines()) out.line(line);
    if (info.firstCalibration) {
        // Dates as ISO 8601 and the initials as the one word they are, as scripts take them.
        const UnitInfo::Date& d = *info.firstCalibration;
        char date[40];
        std::snprintf(date, sizeof date, "%04d-%02d-%02d", 2000 + d.year, d.month, d.day);
        out.set("firstCalibration", date);
        std::string initials;
        for (const std::string& initial : info.initials) initials += initial;
        out.set("initials", initials);
    } else {
        out.set("firstCalibration", nullptr);
    }
    out.set("calibrations", info.calibrations ? Json(*info.calibrations) : Json());
    out.set("updates", info.updates ? Json(*info.updates) : Json());
    // A count that did not read back means the unit did not answer as it should.
    if (!info.calibrations || !info.updates) return Failure(ExitCode::NoAnswer, NoAnswerText());
    return {};
}

}  // namespace

Command RegisterVersion(CLI::App& app) {
    CLI::App* sub = app.add_subcommand("version", _("Version und Kennung des Geräts lesen"));
    return {sub, RunVersion};
}

Command RegisterInfo(CLI::App& app) {
    CLI::App* sub =
        app.add_subcommand("info", _("Kalibrierdatum, Prüfer und Zähler des Geräts lesen"));
    return {sub, RunInfo};
}

}  // namespace ombrel::cli
