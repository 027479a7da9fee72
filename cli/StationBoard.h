#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "cli/FlashProgress.h"

namespace ombrel::cli {

// A row must stay on one line of the terminal, or redrawing in place would climb too few
// lines: a text longer than 66 bytes (a failure's message) is cut and ends in "...", never
// inside a UTF-8 character.
std::string FitBoardRow(const std::string& text);

// A station's progress on standard error, one line per adapter in port-ID order: on a
// terminal all lines redrawn in place (state, and percent, blocks and time left while an
// update runs); otherwise a plain line at every change of state and every tenth of an
// update; nothing when quiet. Workers report from their threads; one lock keeps it whole.
class StationBoard {
public:
    StationBoard(std::vector<std::string> names, bool quiet, bool terminal);

    void setState(std::size_t row, const std::string& text);
    void setFlash(std::size_t row, int position, int maximum, long secondsLeft);

    // A worker's update progress, shown on its row.
    class Row final : public FlashProgressLine {
    public:
        Row(StationBoard& board, std::size_t row) : board_(board), row_(row) {}
        void showFlashProgress(int position, int maximum, long secondsLeft) override {
            board_.setFlash(row_, position, maximum, secondsLeft);
        }

    private:
        StationBoard& board_;
        std::size_t row_;
    };

private:
    void redraw();  // with mutex_ held
    void plain(std::size_t row);

    std::mutex mutex_;
    std::vector<std::string> names_;
    std::vector<std::string> texts_;
    std::vector<int> lastTenth_;
    bool quiet_;
    bool terminal_;
    bool drawn_ = false;
};

}  // namespace ombrel::cli
