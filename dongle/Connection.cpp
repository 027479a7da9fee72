/*
 * Connects a unit by powering it up in communication mode, waiting out a settling time that
 * includes what the poweredUp callback spends, requesting the identity and logging the outcome.
 * Disconnecting powers the unit up in operating mode instead.
 */
#include "dongle/Connection.h"

#include <algorithm>
#include <chrono>

#include "dongle/Text.h"

namespace ombrel {
namespace {
// Settling time between power-up and the identity request.
constexpr int kAfterPowerUpMs = 50;
}

ConnectOutcome ConnectUnit(const UnitLink& link, bool rawOutput,
                           const std::function<void()>& poweredUp) {
    PowerUpInCommunicationMode(link.adapters, link.platform, link.handle);
    // The wait counts from the power-up: what the front end does now (a window enables
    // itself again) happens inside it, not before it.
    Clock& clock = link.adapters.clock();
    const Clock::Duration poweredAt = clock.now();
    if (poweredUp) poweredUp();
    const auto spent =
        std::chrono::duration_cast<std::chrono::milliseconds>(clock.now() - poweredAt).count();
    // A callback that took 20 ms leaves a 30 ms sleep; one that took 70 ms leaves none, since the
    // difference is clamped at zero.
    link.platform.sleepMs(static_cast<int>(std::max<long long>(kAfterPowerUpMs - spent, 0)));

    ConnectOutcome outcome;
    outcome.identity = RequestIdentity(link.adapters, link.handle, 0xF0);
    const IdentityAnswer& answer = outcome.identity;
    // A short answer returns with the result still at its default, NoAnswer.
    if (!answer.complete()) {
        link.log.AppendLog(_("NICHT verbunden(1) !"));
        return outcome;
    }
    if (rawOutput) {
        link.log.ClearLog();
        for (const std::string& line : RawByteLines(answer.bytes.data(), 4))
            link.log.AppendLog(line);
    }
    // A complete answer is listed in the raw log before its check byte is judged, so a bad answer
    // can still be inspected.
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
