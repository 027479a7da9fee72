#include "cli/UnitReport.h"

#include <QJsonArray>
#include <utility>

namespace ombrel::cli {
namespace {

struct NamedField {
    const char* key;
    SettingsField field;
};

// In settings-file order; DynTime, two bytes, is read whole below.
constexpr NamedField kByteFields[] = {
    {"Output", SettingsField::Output},
    {"On", SettingsField::On},
    {"Off", SettingsField::Off},
    {"LED1Logic", SettingsField::LED1Logic},
    {"LED2Logic", SettingsField::LED2Logic},
    {"LED3Logic", SettingsField::LED3Logic},
    {"Vibration", SettingsField::Vibration},
    {"LED1Bright", SettingsField::LED1Bright},
    {"LED2Bright", SettingsField::LED2Bright},
    {"LED3Bright", SettingsField::LED3Bright},
    {"FlashTime", SettingsField::FlashTime},
    {"LG1", SettingsField::LG1},
    {"LG2", SettingsField::LG2},
    {"Reaction", SettingsField::Reaction},
};

}  // namespace

std::string VersionText(std::uint8_t version) {
    return "V" + std::to_string(version / 10) + "." + std::to_string(version % 10);
}

void ReportReadout(const ReadoutReply& reply, Output& out) {
    const SettingsRecord record = reply.Settings();
    QJsonObject settings;
    auto setting = [&](const char* key, int value) {
        out.line(std::string(key) + " " + std::to_string(value));
        settings.insert(key, value);
    };
    for (std::size_t i = 0; i < std::size(kByteFields); ++i) {
        setting(kByteFields[i].key, record[kByteFields[i].field]);
        if (kByteFields[i].field == SettingsField::Off) setting("DynTime", record.DynTime());
    }
    out.set("settings", settings);

    out.line("Firmware " + VersionText(reply.FirmwareVersion()));
    out.line("ID " + std::to_string(reply.UnitId()));
    out.line("RequiredManager " + VersionText(reply.RequiredManagerVersion()) + "x");
    out.set("identity",
            QJsonObject{{"firmware", QString::fromStdString(VersionText(reply.FirmwareVersion()))},
                        {"id", reply.UnitId()},
                        {"requiredManager",
                         QString::fromStdString(VersionText(reply.RequiredManagerVersion()))}});

    QJsonArray references;
    for (std::size_t k = 0; k < ReadoutReply::kReferenceCount; ++k) {
        out.line("Reference" + std::to_string(k + 1) + " " + std::to_string(reply.Reference(k)));
        references.append(reply.Reference(k));
    }
    out.set("references", references);
    out.line(std::string("NeedsCalibration ") + (reply.NeedsCalibration() ? "1" : "0"));
    out.set("needsCalibration", reply.NeedsCalibration());

    const std::pair<const char*, qint64> live[] = {
        {"Counter", reply.Counter()}, {"T", reply.T()},          {"TK", reply.TK()},
        {"Temp", reply.Temp()},       {"Tref", reply.Tref()},    {"Ton", reply.Ton()},
        {"Toff", reply.Toff()},       {"Status", reply.Status()}};
    QJsonObject liveJson;
    for (const auto& [key, value] : live) {
        out.line(std::string(key) + " " + std::to_string(value));
        liveJson.insert(key, value);
    }
    liveJson.insert("button", reply.StatusBit(ReadoutReply::kStatusButton));
    liveJson.insert("output", reply.StatusBit(ReadoutReply::kStatusOutput));
    out.set("live", liveJson);
}

}  // namespace ombrel::cli
