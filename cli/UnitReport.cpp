/*
 * Turns a unit's read-out reply into results, each value both as a "key value" text line and
 * inside a JSON section set on the Output: settings, identity, references and live values.
 */
#include "cli/UnitReport.h"

#include <utility>

#include "settings/SettingsFile.h"

namespace ombrel::cli {

std::string VersionText(std::uint8_t version) {
    // The tens of the byte are the major number and the units the minor, so 53 gives "V5.3" and
    // 120 gives "V12.0".
    return "V" + std::to_string(version / 10) + "." + std::to_string(version % 10);
}

void ReportReadout(const ReadoutReply& reply, Output& out) {
    const SettingsRecord record = reply.Settings();
    Json settings = Json::object();
    for (const NamedSetting& setting : NamedSettings(record)) {
        out.line(std::string(setting.key) + " " + std::to_string(setting.value));
        settings[setting.key] = static_cast<int>(setting.value);
    }
    out.set("settings", settings);

    out.line("Firmware " + VersionText(reply.FirmwareVersion()));
    out.line("ID " + std::to_string(reply.UnitId()));
    // The same form as `version` gives it (the window's label adds an "x").
    out.line("RequiredManager " + VersionText(reply.RequiredManagerVersion()));
    out.set("identity", Json{{"firmware", VersionText(reply.FirmwareVersion())},
                             {"id", reply.UnitId()},
                             {"requiredManager", VersionText(reply.RequiredManagerVersion())}});

    Json references = Json::array();
    for (std::size_t k = 0; k < ReadoutReply::kReferenceCount; ++k) {
        // Text lines number the references from 1, while the JSON array keeps index order from 0.
        out.line("Reference" + std::to_string(k + 1) + " " + std::to_string(reply.Reference(k)));
        references.push_back(reply.Reference(k));
    }
    out.set("references", references);
    out.line(std::string("NeedsCalibration ") + (reply.NeedsCalibration() ? "1" : "0"));
    out.set("needsCalibration", reply.NeedsCalibration());

    // Widening every live value to int64 lets one loop print and store them all.
    const std::pair<const char*, std::int64_t> live[] = {
        {"Counter", reply.Counter()}, {"T", reply.T()},          {"TK", reply.TK()},
        {"Temp", reply.Temp()},       {"Tref", reply.Tref()},    {"Ton", reply.Ton()},
        {"Toff", reply.Toff()},       {"Status", reply.Status()}};
    Json liveJson = Json::object();
    for (const auto& [key, value] : live) {
        out.line(std::string(key) + " " + std::to_string(value));
        liveJson[key] = value;
    }
    // The button and output bits go only into the JSON section, not into the text lines.
    liveJson["button"] = reply.StatusBit(ReadoutReply::kStatusButton);
    liveJson["output"] = reply.StatusBit(ReadoutReply::kStatusOutput);
    out.set("live", liveJson);
}

}  // namespace ombrel::cli
