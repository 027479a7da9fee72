// The unit's identity in the "Version" group, the version command and the unit info.
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "app/TForm1.h"
#include "app/widgets/RadioGroup.h"
#include "dongle/Text.h"
#include "dongle/UnitCommands.h"

namespace ombrel {
namespace {

constexpr std::uint8_t kCompatibleManagerVersion = 53;
constexpr std::uint16_t kUnitWithVibration = 5001;
constexpr int kInfoReadPauseMs = 250;
const std::string kLongRule(71, '-');

// An initial as the calibration stored it: one byte of the system code page (Latin-1);
// an empty field was stored as 0 and shows as nothing.
std::string initialText(std::uint8_t b) {
    return b == 0 ? std::string() : QString(QChar(b)).toStdString();
}

QString versionText(std::uint8_t v) {
    return QStringLiteral("V%1.%2").arg(v / 10).arg(v % 10);
}

}  // namespace

void TForm1::ShowVersion(std::uint8_t firmwareVersion, std::uint16_t unitId,
                         std::uint8_t requiredManagerVersion) {
    lblVersion->setText(versionText(firmwareVersion));
    lblWVer->setText(versionText(requiredManagerVersion) + QLatin1Char('x'));
    lblID->setText(QStringLiteral("ID:%1").arg(unitId));
    rgVibration->setVisible(unitId == kUnitWithVibration);
}

void TForm1::bbReadVersionClick() {
    const DeviceOperation operation(state().device);
    bbReadVersion->setEnabled(false);
    env().platform.processEvents();
    if (!OpenOnDemand()) return;
    const IdentityAnswer answer = RequestIdentity(env().adapters, state().adapter, 0x02);
    if (!answer.complete()) {
        AppendLog(kLongRule);
        AppendLog(_("Keine oder falsche Antwort vom Gerät !!!"));
        lblVersion->setText(QStringLiteral("V?.?"));
        lblWVer->setText(QStringLiteral("V?.?"));
        lblID->setText(QStringLiteral("ID:?"));
    } else if (!answer.checksumOk()) {
        AppendLog(kLongRule);
        AppendLog(_("FEHLER IN DER DATENÜBERTRAGUNG !!!"));
        lblVersion->setText(QStringLiteral("V?.?"));
        lblWVer->setText(QStringLiteral("V?.?"));
        lblID->setText(QStringLiteral("ID:?"));
        env().platform.beep(Beep::Exclamation);
    } else {
        const std::uint8_t v = answer.firmwareVersion();
        const std::uint8_t m = answer.requiredManagerVersion();
        ShowVersion(v, answer.unitId(), m);
        ClearLog();
        AppendLog(Format(_("Gerät V%d.%d"), v / 10, v % 10));
        AppendLog(lblID->text().toStdString());
        if (m == kCompatibleManagerVersion) {
            gbVersion->setPalette(QPalette());
            AppendLog(Format(_("Manager-Software V%d.%d ist kompatibel"), 5, 32));
        } else {
            QPalette yellow = gbVersion->palette();
            yellow.setColor(QPalette::Window, Qt::yellow);
            gbVersion->setPalette(yellow);
            AppendLog(Format(_("Falsche Manager-Software Version, benötige V%d.%dx !!!"), m / 10,
                             m % 10));
        }
    }
    bbReadVersion->setEnabled(true);
}

void TForm1::bInfoClick() {
    const DeviceOperation operation(state().device);
    ClearLog();
    const FtHandle handle = state().adapter;
    // Uses the adapter that is open; without one there is nothing to ask, and an empty
    // log would look as if the button did nothing.
    if (handle == 0) {
        AppendLog(_("Kein Adapter geöffnet! Bitte zuerst verbinden."));
        return;
    }
    // A date byte that did not come back as two equal bytes reads as 0xFF, so the line
    // says "not calibrated" rather than a date the unit never gave; such an initial shows
    // as "?".
    auto readByte = [&](std::uint8_t address) {
        return ReadEepromByte(env().adapters, env().platform, handle, address, kInfoReadPauseMs);
    };
    auto value = [](const EepromRead& r) { return r.valid() ? r.first : std::uint8_t{0xFF}; };
    const std::uint8_t day = value(readByte(240));
    const std::uint8_t month = value(readByte(241));
    const std::uint8_t year = value(readByte(242));
    if (day == 0xFF || month == 0xFF || year == 0xFF) {
        AppendLog(_("Nicht kalibriert!"));
    } else {
        AppendLog(Format(_("Erstmalig kalibriert am %d.%02d.%02d"), day, month, year));
        auto initial = [&](std::uint8_t address) {
            const EepromRead r = readByte(address);
            return r.valid() ? r.first : std::uint8_t{'?'};
        };
        const std::uint8_t a = initial(230);
        const std::uint8_t b = initial(231);
        const std::uint8_t c = initial(232);
        // Formatted with stand-ins, then each replaced by its character in UTF-8.
        std::string line = Format(_("Prüfer: %c%c%c"), 1, 2, 3);
        for (auto [mark, initial] : {std::pair{'\x01', a}, {'\x02', b}, {'\x03', c}}) {
            const auto at = line.find(mark);
            if (at != std::string::npos) line.replace(at, 1, initialText(initial));
        }
        AppendLog(line);
    }
    if (const EepromRead calibrations = readByte(254); calibrations.valid())
        AppendLog(Format(_("Kalibrierungen: %d"), calibrations.first));
    if (const EepromRead updates = readByte(255); updates.valid())
        AppendLog(Format(_("Update: %d"), updates.first));
}

}  // namespace ombrel
