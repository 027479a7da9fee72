/*
 * Turns adapters that were found but refused into log lines: one line per adapter refused with
 * AccessDenied or DeviceBusy, other statuses giving none, then one remedy line if at least one was
 * AccessDenied. The remedy depends on whether a path to an installed udev rule is known; the
 * one-argument form passes none and so gives the source-tree rule.
 */
#include "AccessAdvice.h"

#include "Text.h"

namespace ombrel {

std::vector<std::string> AccessAdviceLines(const std::vector<RefusedAdapter>& refused) {
    return AccessAdviceLines(refused, std::nullopt);
}

std::vector<std::string> AccessAdviceLines(const std::vector<RefusedAdapter>& refused,
                                           const std::optional<std::string>& installedRule) {
    std::vector<std::string> lines;
    bool adviseRule = false;
    for (const RefusedAdapter& r : refused) {
        // A location helps with several adapters; without one the line still says why.
        const std::string where = r.location.empty() ? std::string("?") : r.location;
        if (r.status == FtStatus::AccessDenied) {
            lines.push_back(Format(_("Adapter an USB %s: Zugriff verweigert."), where.c_str()));
            // Busy adapters never set this, so only access refusals bring a remedy line.
            adviseRule = true;
        } else if (r.status == FtStatus::DeviceBusy) {
            lines.push_back(Format(_("Adapter an USB %s wird von einem anderen Programm benutzt."),
                                   where.c_str()));
        }
    }
    // The installed-rule remedy needs both a refusal and a known path; an empty list gives an
    // empty result.
    if (adviseRule && installedRule) {
        lines.push_back(Format(
            _("Abhilfe: Die udev-Regel ist installiert (%s). Den Adapter neu einstecken oder "
              "\"sudo udevadm control --reload-rules && sudo udevadm trigger\" ausführen; "
              "für Zugriff ohne Sitzung am Rechner (ssh) den Benutzer in die Gruppe plugdev "
              "aufnehmen (\"sudo usermod -aG plugdev $USER\", dann neu anmelden)."),
            installedRule->c_str()));
    } else if (adviseRule) {
        lines.push_back(
            _("Abhilfe: packaging/60-ombrel-dongle.rules nach /etc/udev/rules.d/ "
              "kopieren, \"udevadm control --reload-rules\" ausführen und den "
              "Adapter neu einstecken."));
    }
    return lines;
}

}  // namespace ombrel
