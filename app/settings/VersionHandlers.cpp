// The unit's identity in the "Version" group, the version command and the unit info.
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "app/TForm1.h"
#include "app/widgets/RadioGroup.h"
#include "dongle/Text.h"
#include "settings/UnitIdentity.h"

namespace ombrel {
namespace {

constexpr std::uint16_t kUnitWithVibration = 5001;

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
    const VersionOutcome outcome = ReadUnitVersion(unitLink());
    if (outcome.result != VersionResult::Read) {
        lblVersion->setText(QStringLiteral("V?.?"));
        lblWVer->setText(QStringLiteral("V?.?"));
        lblID->setText(QStringLiteral("ID:?"));
    } else {
        const IdentityAnswer& answer = outcome.identity;
        ShowVersion(answer.firmwareVersion(), answer.unitId(), answer.requiredManagerVersion());
        if (outcome.compatible()) {
            gbVersion->setPalette(QPalette());
        } else {
            QPalette yellow = gbVersion->palette();
            yellow.setColor(QPalette::Window, Qt::yellow);
            gbVersion->setPalette(yellow);
        }
    }
    bbReadVersion->setEnabled(true);
}

void TForm1::bInfoClick() {
    const DeviceOperation operation(state().device);
    ClearLog();
    // Uses the adapter that is open; without one there is nothing to ask, and an empty
    // log would look as if the button did nothing.
    if (state().adapter == 0) {
        AppendLog(_("Kein Adapter geöffnet! Bitte zuerst verbinden."));
        return;
    }
    ReadUnitInfo(unitLink());
}

}  // namespace ombrel
