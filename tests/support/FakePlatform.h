#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dongle/Clock.h"
#include "dongle/PlatformServices.h"

namespace ombrel::testing {

// Platform services for tests: waits move the virtual clock, boxes and dialogs take the
// answers a test scripted, and a box nobody scripted fails the test.
class FakePlatform final : public PlatformServices {
public:
    explicit FakePlatform(Clock& clock) : clock_(clock) {}

    std::deque<bool> yesNoAnswers;
    std::vector<std::string> questions;
    std::deque<std::optional<std::string>> openAnswers;
    std::deque<std::optional<std::string>> saveAnswers;
    std::vector<FileDialogSpec> dialogs;
    std::vector<std::string> errors;
    std::size_t expectedErrorBoxes = 0;
    std::vector<Beep> beeps;
    LocalDate date{2026, 3, 7};
    int processEventsCalls = 0;
    int waitRepaints = 0;
    // Every chance the window had to repaint (either call), in clock time.
    std::vector<Clock::Duration> repaintChances;
    // Runs at every repaint during a wait, where the user could, say, close the window.
    std::function<void()> onRepaintWhileWaiting;

    void sleepMs(int ms) override { clock_.sleepMs(ms); }
    void processEvents() override {
        ++processEventsCalls;
        repaintChances.push_back(clock_.now());
    }
    void repaintWhileWaiting() override {
        ++waitRepaints;
        repaintChances.push_back(clock_.now());
        if (onRepaintWhileWaiting) onRepaintWhileWaiting();
    }
    LocalDate localDate() override { return date; }
    void beep(Beep kind) override { beeps.push_back(kind); }
    bool askYesNo(const std::string& text) override {
        questions.push_back(text);
        if (yesNoAnswers.empty()) {
            ADD_FAILURE() << "unexpected Yes/No box: " << text;
            return false;
        }
        const bool yes = yesNoAnswers.front();
        yesNoAnswers.pop_front();
        return yes;
    }
    std::optional<std::string> openFileName(const FileDialogSpec& spec) override {
        return answer(openAnswers, spec, "open");
    }
    std::optional<std::string> saveFileName(const FileDialogSpec& spec) override {
        return answer(saveAnswers, spec, "save");
    }
    void errorBox(const std::string& text) override {
        errors.push_back(text);
        if (errors.size() > expectedErrorBoxes) ADD_FAILURE() << "unexpected error box: " << text;
    }

private:
    std::optional<std::string> answer(std::deque<std::optional<std::string>>& answers,
                                      const FileDialogSpec& spec, const char* kind) {
        dialogs.push_back(spec);
        if (answers.empty()) {
            ADD_FAILURE() << "unexpected " << kind << " dialog";
            return std::nullopt;
        }
        auto a = answers.front();
        answers.pop_front();
        return a;
    }

    Clock& clock_;
};

}  // namespace ombrel::testing
