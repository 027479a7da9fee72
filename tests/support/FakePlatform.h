#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <filesystem>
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

    // A timer of the window as the desktop's event loop drives it: while `running` says so
    // it comes due `intervalMs` after it last fired or was first seen running (by a wait or
    // a repaint of this platform), and a repaint delivers a due tick by calling `tick`. As
    // in the real loop, a timer never fires again inside its own tick.
    struct Timer {
        std::function<bool()> running;
        std::function<int()> intervalMs;
        std::function<void()> tick;
    };
    std::size_t addTimer(Timer timer) {
        timers_.push_back({std::move(timer), std::nullopt, false});
        return timers_.size() - 1;
    }
    // The timer fires now, as when its time has come between two events; false when it
    // does not run (or is inside its own tick).
    bool fireTimer(std::size_t index) {
        TimerState& t = timers_.at(index);
        if (t.inTick || !t.timer.running()) return false;
        t.dueAt = clock_.now() + std::chrono::milliseconds(t.timer.intervalMs());
        t.inTick = true;
        t.timer.tick();
        t.inTick = false;
        return true;
    }

    // A wait fires nothing, but notes the timers that started since.
    void sleepMs(int ms) override {
        noteTimers();
        clock_.sleepMs(ms);
    }
    // A repaint: every timer whose time has come fires once.
    void processEvents() override {
        ++processEventsCalls;
        repaintChances.push_back(clock_.now());
        noteTimers();
        for (std::size_t i = 0; i < timers_.size(); ++i) {
            const TimerState& t = timers_[i];
            if (!t.inTick && t.dueAt && clock_.now() >= *t.dueAt) fireTimer(i);
        }
    }
    // A repaint while the program waits on the unit. It fires no timer: every such wait
    // lies inside a device operation, where a due tick is dropped anyway, and a test's own
    // wait between two ticks stands for the idle event loop, which fires the tick itself.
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
    // Like the real dialogs, these return only what a user can pick there: for opening an
    // existing file, for saving a name in an existing folder, never a folder. A test that
    // scripts anything else fails; the program's own checks are tested below the dialog.
    std::optional<std::string> openFileName(const FileDialogSpec& spec) override {
        auto path = answer(openAnswers, spec, "open");
        if (path && !std::filesystem::exists(*path)) return refused(*path, "a missing file");
        return path && std::filesystem::is_directory(*path) ? refused(*path, "a folder") : path;
    }
    std::optional<std::string> saveFileName(const FileDialogSpec& spec) override {
        auto path = answer(saveAnswers, spec, "save");
        if (path && std::filesystem::is_directory(*path)) return refused(*path, "a folder");
        const std::filesystem::path folder = std::filesystem::path(path.value_or("")).parent_path();
        if (path && !std::filesystem::is_directory(folder.empty() ? "." : folder))
            return refused(*path, "a name in a missing folder");
        return path;
    }
    void errorBox(const std::string& text) override {
        errors.push_back(text);
        if (errors.size() > expectedErrorBoxes) ADD_FAILURE() << "unexpected error box: " << text;
    }

private:
    void noteTimers() {
        for (TimerState& t : timers_) {
            if (t.inTick) continue;
            if (!t.timer.running()) {
                t.dueAt.reset();
            } else if (!t.dueAt) {
                t.dueAt = clock_.now() + std::chrono::milliseconds(t.timer.intervalMs());
            }
        }
    }
    static std::optional<std::string> refused(const std::string& path, const char* what) {
        ADD_FAILURE() << "a file dialog never returns " << what << ": " << path;
        return std::nullopt;
    }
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

    struct TimerState {
        Timer timer;
        std::optional<Clock::Duration> dueAt;
        bool inTick;
    };
    std::vector<TimerState> timers_;
    Clock& clock_;
};

}  // namespace ombrel::testing
