#include "Calibration.h"

#include "dongle/Exchange.h"
#include "dongle/Text.h"
#include "dongle/UnitCommands.h"

namespace ombrel {
namespace {

constexpr int kStepWaitMs = 250;

struct SpeedStep {
    std::uint8_t speed;
    const char* announcement;  // looked up in the catalog
    int waitBeforeReferenceMs;
    const char* resultFormat;  // German as it stands: the result lines are never looked up
};

// In the order the unit is switched through them.
constexpr SpeedStep kSpeedSteps[] = {
    {2, N_("Referenz für Reaktion [langsam]..."), 350, "Abgleich Reaktion [langsam] OK: [ %d ]"},
    {1, N_("Referenz für Reaktion [normal]..."), kStepWaitMs,
     "Abgleich Reaktion [normal] OK: [ %d ]"},
    {kFastReaction, N_("Referenz für Reaktion [schnell]..."), kStepWaitMs,
     "Abgleich Reaktion [schnell] OK: [ %d ]"},
};

void Send(const CalibrationLink& link, std::uint8_t b0, std::uint8_t b1) {
    SendFrameAndSkipEcho(link.adapters, link.handle, CommandFrame(b0, b1));
}

struct Sent {
    bool written;  // the whole frame went out
    bool echoed;   // and the bytes read back are its echo
};

// Writes a frame and reads back as many bytes as it has. What goes over the wire does not
// depend on the outcome. An answer that came after its read time-out is still on its way
// when the next frame goes out; its bytes then take the place of that frame's echo, the
// echo the place of the answer, and so on.
Sent SendFrame(const CalibrationLink& link, const std::array<std::uint8_t, 3>& frame) {
    const int size = static_cast<int>(frame.size());
    const int written = link.adapters.WriteBytes(link.handle, frame.data(), size);  // 0: all
    std::array<std::uint8_t, 3> echo{};
    const int n = link.adapters.ReadBytes(link.handle, echo.data(), size);
    return {written == 0, n == size && echo == frame};
}

// The answer counts only after the calibrate frame's own echo: shifted by a late answer,
// the echo FC FF FB itself, whose third byte is the sum of the first two, would pass for a
// reference of 64767.
ReferenceAnswer TakeReference(const CalibrationLink& link) {
    const bool echoed = SendFrame(link, CommandFrame(kCalibrateCommand, kFrameCommand)).echoed;
    ReferenceAnswer answer;
    const int n = link.adapters.ReadBytes(link.handle, answer.bytes.data(), 3);
    answer.received = n < 0 || !echoed ? 0 : n;
    return answer;
}

}  // namespace

bool ReferenceAnswer::valid() const {
    return received == 3 && static_cast<std::uint8_t>(bytes[0] + bytes[1]) == bytes[2];
}

ReferencesOutcome TakeReferences(const CalibrationLink& link) {
    ReferencesOutcome outcome;
    for (const SpeedStep& step : kSpeedSteps) {
        // A frame cut short never reaches the unit whole; the unit keeps the speed before.
        if (SendFrame(link, CommandFrame(step.speed, kReactionAddress)).written)
            outcome.speedSet = step.speed;
        link.log.AppendLog(_(step.announcement));
        link.platform.sleepMs(step.waitBeforeReferenceMs);
        const ReferenceAnswer answer = TakeReference(link);
        if (!answer.valid()) {
            if (step.speed != kFastReaction) continue;
            // Nothing restores the speed the unit had; the technician must know.
            if (outcome.speedSet == kFastReaction)
                link.log.AppendLog(
                    _("Kalibrierung abgebrochen, keine oder falsche Antwort! Der Taster läuft "
                      "jetzt mit Reaktion [schnell]."));
            else
                link.log.AppendLog(
                    _("Kalibrierung abgebrochen, Senden an den Taster fehlgeschlagen!"));
            return outcome;
        }
        link.log.AppendLog(Format(step.resultFormat, answer.level()));
        link.platform.sleepMs(kStepWaitMs);
    }
    outcome.complete = true;
    return outcome;
}

void RestoreReaction(const CalibrationLink& link, std::uint8_t speed) {
    Send(link, speed, kReactionAddress);
    link.log.AppendLog(_("bisherige Reaktion wieder herstellen..."));
    link.platform.sleepMs(kStepWaitMs);
}

bool FirstCalibrationPending(const CalibrationLink& link) {
    const EepromRead day = ReadEepromByte(link.adapters, link.platform, link.handle,
                                          kCalibrationDayAddress, kStepWaitMs);
    return day.valid() && day.first >= kNoCalibrationDay;
}

void WriteCalibrationDate(const CalibrationLink& link, const LocalDate& date) {
    // The year as its distance from 2000 in one byte; the low byte of the year plus 48 is
    // the same number modulo 256 and never negative.
    const auto year = static_cast<std::uint8_t>((date.year & 0xFF) + 48);
    Send(link, static_cast<std::uint8_t>(date.day), kCalibrationDayAddress);
    link.platform.sleepMs(kStepWaitMs);
    Send(link, static_cast<std::uint8_t>(date.month), kCalibrationMonthAddress);
    link.platform.sleepMs(kStepWaitMs);
    Send(link, year, kCalibrationYearAddress);
    link.log.AppendLog(_("Datum geschrieben..."));
    link.platform.sleepMs(kStepWaitMs);
}

void WriteTesterInitials(const CalibrationLink& link, const std::array<std::uint8_t, 3>& initials) {
    for (std::size_t i = 0; i < initials.size(); ++i) {
        Send(link, initials[i], static_cast<std::uint8_t>(kFirstInitialAddress + i));
        if (i + 1 < initials.size()) link.platform.sleepMs(kStepWaitMs);
    }
    link.log.AppendLog(_("Prüferkennung geschrieben..."));
    link.platform.sleepMs(kStepWaitMs);
}

std::uint8_t TesterInitialByte(char32_t first) {
    if (first <= 0xFF) return static_cast<std::uint8_t>(first);
    return '?';
}

}  // namespace ombrel
