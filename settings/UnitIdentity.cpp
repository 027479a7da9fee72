#include "settings/UnitIdentity.h"

#include "dongle/Text.h"

namespace ombrel {
namespace {

constexpr int kInfoReadPauseMs = 250;
const std::string kLongRule(71, '-');

}  // namespace

VersionOutcome ReadUnitVersion(const UnitLink& link) {
    VersionOutcome outcome;
    outcome.identity = RequestIdentity(link.adapters, link.handle, 0x02);
    const IdentityAnswer& answer = outcome.identity;
    if (!answer.complete()) {
        link.log.AppendLog(kLongRule);
        link.log.AppendLog(_("Keine oder falsche Antwort vom Gerät !!!"));
        return outcome;
    }
    if (!answer.checksumOk()) {
        link.log.AppendLog(kLongRule);
        link.log.AppendLog(_("FEHLER IN DER DATENÜBERTRAGUNG !!!"));
        link.platform.beep(Beep::Exclamation);
        outcome.result = VersionResult::BadChecksum;
        return outcome;
    }
    outcome.result = VersionResult::Read;
    const std::uint8_t v = answer.firmwareVersion();
    const std::uint8_t m = answer.requiredManagerVersion();
    link.log.ClearLog();
    link.log.AppendLog(Format(_("Gerät V%d.%d"), v / 10, v % 10));
    link.log.AppendLog("ID:" + std::to_string(answer.unitId()));
    if (outcome.compatible())
        link.log.AppendLog(
            Format(_("Manager-Software V%d.%d ist kompatibel"), kManagerMajor, kManagerMinor));
    else
        link.log.AppendLog(
            Format(_("Falsche Manager-Software Version, benötige V%d.%dx !!!"), m / 10, m % 10));
    return outcome;
}

std::string InitialText(std::uint8_t stored) {
    if (stored == 0) return {};
    if (stored < 0x80) return std::string(1, static_cast<char>(stored));
    return {static_cast<char>(0xC0 | stored >> 6), static_cast<char>(0x80 | (stored & 0x3F))};
}

UnitInfo ReadUnitInfo(const UnitLink& link) {
    // A date byte that did not come back as two equal bytes reads as 0xFF, so the line
    // says "not calibrated" rather than a date the unit never gave; such an initial shows
    // as "?".
    auto readByte = [&](std::uint8_t address) {
        return ReadEepromByte(link.adapters, link.platform, link.handle, address, kInfoReadPauseMs);
    };
    auto value = [](const EepromRead& r) { return r.valid() ? r.first : std::uint8_t{0xFF}; };
    UnitInfo info;
    const std::uint8_t day = value(readByte(240));
    const std::uint8_t month = value(readByte(241));
    const std::uint8_t year = value(readByte(242));
    if (day == 0xFF || month == 0xFF || year == 0xFF) {
        link.log.AppendLog(_("Nicht kalibriert!"));
    } else {
        info.firstCalibration = UnitInfo::Date{day, month, year};
        link.log.AppendLog(Format(_("Erstmalig kalibriert am %d.%02d.%02d"), day, month, year));
        for (std::uint8_t i = 0; i < 3; ++i) {
            const EepromRead r = readByte(static_cast<std::uint8_t>(230 + i));
            info.initials[i] = InitialText(r.valid() ? r.first : std::uint8_t{'?'});
        }
        // Formatted with stand-ins, then each replaced by its character in UTF-8.
        std::string line = Format(_("Prüfer: %c%c%c"), 1, 2, 3);
        for (char mark = 1; mark <= 3; ++mark) {
            const auto at = line.find(mark);
            if (at != std::string::npos) line.replace(at, 1, info.initials[mark - 1]);
        }
        link.log.AppendLog(line);
    }
    if (const EepromRead calibrations = readByte(254); calibrations.valid()) {
        info.calibrations = calibrations.first;
        link.log.AppendLog(Format(_("Kalibrierungen: %d"), calibrations.first));
    }
    if (const EepromRead updates = readByte(255); updates.valid()) {
        info.updates = updates.first;
        link.log.AppendLog(Format(_("Update: %d"), updates.first));
    }
    return info;
}

}  // namespace ombrel
