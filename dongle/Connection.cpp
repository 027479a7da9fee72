#include "dongle/Connection.h"

#include "dongle/Text.h"

namespace ombrel {
namespace {
constexpr int kAfterPowerUpMs = 50;
}

ConnectOutcome ConnectUnit(const UnitLink& link, bool rawOutput,
                           const std::function<void()>& poweredUp) {
    PowerUpInCommunicationMode(link.adapters, link.platform, link.handle);
    if (poweredUp) poweredUp();
    link.platform.sleepMs(kAfterPowerUpMs);

    ConnectOutcome outcome;
    outcome.identity = RequestIdentity(link.adapters, link.handle, 0xF0);
    const IdentityAnswer& answer = outcome.identity;
    if (!answer.complete()) {
        link.log.AppendLog(_("NICHT verbunden(1) !"));
        return outcome;
    }
    if (rawOutput) {
        link.log.ClearLog();
        for (const std::string& line : RawByteLines(answer.bytes.data(), 4))
            link.log.AppendLog(line);
    }
    if (!answer.checksumOk()) {
        link.log.AppendLog(_("NICHT verbunden(2) !"));
        outcome.result = ConnectResult::BadChecksum;
        return outcome;
    }
    link.log.AppendLog(Format(_("Mit Gerät verbunden. ID: %d"), static_cast<int>(answer.unitId())));
    outcome.result = ConnectResult::Connected;
    return outcome;
}

void DisconnectUnit(const UnitLink& link) {
    PowerUpInOperatingMode(link.adapters, link.platform, link.handle);
    link.log.AppendLog(_("Verbindung getrennt, Gerät im Betriebsmodus !"));
}

}  // namespace ombrel
