#pragma once

#include "dongle/Clock.h"
#include "dongle/PlatformServices.h"

namespace ombrel::cli {

// The platform of a terminal: waits on the session's clock, today's date, questions on
// standard error answered on standard input. No window to repaint, no file dialogs.
class TerminalPlatform final : public PlatformServices {
public:
    explicit TerminalPlatform(Clock& clock) : clock_(clock) {}

    void sleepMs(int ms) override;
    void processEvents() override {}
    void repaintWhileWaiting() override {}
    LocalDate localDate() override;
    void beep(Beep) override {}
    // Yes only for an answer starting with y or j; end of input is no.
    bool askYesNo(const std::string& text) override;
    std::optional<std::string> openFileName(const FileDialogSpec&) override { return {}; }
    std::optional<std::string> saveFileName(const FileDialogSpec&) override { return {}; }
    void errorBox(const std::string& text) override;

private:
    Clock& clock_;
};

}  // namespace ombrel::cli
