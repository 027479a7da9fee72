#pragma once

#include <chrono>

#include "dongle/Clock.h"
#include "firmware/Bootloader.h"

namespace ombrel::cli {

// Where a station shows one adapter's programming run: its own line among the others'.
class FlashProgressLine {
public:
    virtual ~FlashProgressLine() = default;
    virtual void showFlashProgress(int position, int maximum, long secondsLeft) = 0;
};

// A programming run's progress on standard error: on a terminal one line redrawn in place
// (bar, percent, blocks, time left), otherwise a plain line at every tenth of the run;
// nothing when quiet. Times are the session clock's, so a simulated run shows its own.
class FlashProgress final : public FlashView {
public:
    // With `line`, the progress goes there (unless quiet) instead of to standard error.
    FlashProgress(const Clock& clock, bool quiet, bool terminal, FlashProgressLine* line = nullptr)
        : clock_(clock), quiet_(quiet), terminal_(terminal), line_(line) {}

    void ShowProgress(int maximum, Rgb) override;
    void SetProgress(int position) override;
    void SetWarningBackground(Rgb) override {}
    void RestoreAdapterColours() override {}
    void HideProgress(Rgb) override;

    int blocks() const { return maximum_; }
    int blocksDone() const { return position_; }
    Clock::Duration elapsed() const { return clock_.now() - started_; }

private:
    const Clock& clock_;
    bool quiet_;
    bool terminal_;
    FlashProgressLine* line_;
    int maximum_ = 0;
    int position_ = 0;
    int lastTenth_ = -1;
    bool drawn_ = false;
    Clock::Duration started_{};
};

}  // namespace ombrel::cli
