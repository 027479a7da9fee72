#include "settings/ReadoutRun.h"

#include "dongle/Text.h"
#include "dongle/UnitCommands.h"
#include "settings/Readout.h"

namespace ombrel {
namespace {
const std::string kLongRule(71, '-');
}

ReadoutOutcome ReadOutSettings(const UnitLink& link, const ReadoutOptions& options) {
    ReadoutOutcome outcome;
    auto failed = [&] {
        if (options.attemptFailed) options.attemptFailed();
        ++outcome.failedAttempts;
    };
    while (outcome.failedAttempts < kReadoutAttempts) {
        const ReadoutAttempt attempt = RunReadoutAttempt(link.adapters, link.handle);
        if (!attempt.complete()) {
            failed();
            continue;
        }
        if (options.rawOutput) {
            link.log.ClearLog();
            for (const std::string& line : RawByteLines(attempt.bytes.data(), 41))
                link.log.AppendLog(line);
        }
        const ReadoutReply reply = attempt.reply();
        if (!reply.ChecksumOk()) {
            failed();
            continue;
        }
        outcome.ok = true;
        outcome.bytes = attempt.bytes;
        if (options.announce) {
            link.log.AppendLog(_("Gerät wurde ausgelesen!"));
            if (reply.NeedsCalibration()) link.log.AppendLog(_("Gerät muss kalibriert werden !!!"));
        }
        return outcome;
    }
    link.log.AppendLog(kLongRule);
    link.log.AppendLog(_("Keine oder falsche Antwort vom Gerät !!!"));
    link.platform.beep(Beep::Exclamation);
    return outcome;
}

TransferOutcome TransferSettings(const UnitLink& link, const SettingsRecord& record,
                                 const TransferObserver& observer) {
    link.log.ClearLog();
    link.log.AppendLog(_("Übertrage die Einstellungen..."));
    WriteSettingsRecord(link.adapters, link.handle, record, observer.progress);
    link.log.AppendLog(_("Prüfe die Übertragung..."));
    TransferOutcome outcome;
    outcome.verification = observer.verify ? observer.verify() : ReadOutSettings(link, {});
    if (!outcome.verification.ok) return outcome;
    for (std::size_t i = 0; i < SettingsRecord::kSize; ++i) {
        if (record[i] != outcome.verification.bytes[i]) {
            link.log.AppendLog(_("Fehler beim Übertragen der Einstellungen !"));
            ++outcome.differing;
        }
    }
    if (outcome.differing == 0) link.log.AppendLog(_("Die Einstellungen wurden übertragen!"));
    return outcome;
}

}  // namespace ombrel
