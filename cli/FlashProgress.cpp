/*
 * Implements FlashView: ShowProgress resets the counters and the start time, each SetProgress
 * redraws the bar or prints a tenth-step line, and HideProgress ends a redrawn bar with a newline.
 */
#include "cli/FlashProgress.h"

#include <cstdio>
#include <string>

#include "dongle/Text.h"

namespace ombrel::cli {
namespace {

constexpr int kBarWidth = 30;

// For example, 125 seconds becomes "2:05".
std::string MinutesSeconds(long seconds) {
    const long rest = seconds % 60;
    return std::to_string(seconds / 60) + (rest < 10 ? ":0" : ":") + std::to_string(rest);
}

}  // namespace

void FlashProgress::ShowProgress(int maximum, Rgb) {
    maximum_ = maximum;
    position_ = 0;
    lastTenth_ = -1;
    started_ = clock_.now();
}

void FlashProgress::SetProgress(int position) {
    position_ = position;
    if (quiet_ || maximum_ <= 0) return;
    const int percent = position * 100 / maximum_;
    const auto spent = std::chrono::duration_cast<std::chrono::seconds>(elapsed()).count();
    // The remaining time is extrapolated from the average time per block so far. For example, 40 s
    // spent on 100 of 500 blocks gives 40·400/100 = 160 s, shown as "2:40".
    const long left =
        position > 0 ? static_cast<long>(spent * (maximum_ - position) / position) : 0;
    if (line_) {
        line_->showFlashProgress(position, maximum_, left);
        return;
    }
    if (terminal_) {
        // For example, 250 of 500 blocks fills 15 of the 30 bar cells.
        const int filled = position * kBarWidth / maximum_;
        const std::string bar = std::string(static_cast<std::size_t>(filled), '#') +
                                std::string(static_cast<std::size_t>(kBarWidth - filled), '.');
        std::fprintf(
            stderr, "\r[%s] %3d %%  %s  ", bar.c_str(), percent,
            Format(_("Block %d von %d, noch %s"), position, maximum_, MinutesSeconds(left).c_str())
                .c_str());
        drawn_ = true;
    } else if (percent / 10 > lastTenth_) {
        lastTenth_ = percent / 10;
        std::fprintf(stderr, "%3d %%  %s\n", percent,
                     Format(_("Block %d von %d"), position, maximum_).c_str());
    }
    std::fflush(stderr);
}

void FlashProgress::HideProgress(Rgb) {
    // Only a bar redrawn in place lacks a final newline.
    if (drawn_) std::fputc('\n', stderr);
    drawn_ = false;
}

}  // namespace ombrel::cli
