#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "dongle/Clock.h"
#include "dongle/PlatformServices.h"

namespace ombrel::cli {

// The answers of a station's workers, shared: the first worker to ask a question asks the
// technician, the others wait for that answer and take it, so a station asks once.
class SharedAnswers {
public:
    bool ask(const std::string& text, const std::function<bool()>& askTechnician);

private:
    std::mutex mutex_;
    std::map<std::string, bool> answers_;
};

// The platform of a terminal: waits on the session's clock, today's date, questions on
// standard error answered on standard input. No window to repaint, no file dialogs.
class TerminalPlatform final : public PlatformServices {
public:
    explicit TerminalPlatform(Clock& clock) : clock_(clock) {}
    void shareAnswers(SharedAnswers* answers) { shared_ = answers; }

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
    bool askOnTerminal(const std::string& text);

    Clock& clock_;
    SharedAnswers* shared_ = nullptr;
};

}  // namespace ombrel::cli
