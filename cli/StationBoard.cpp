/*
 * Draws a station's rows on standard error, either rewriting all of them in place with ANSI cursor
 * codes or printing one plain line per change. Each report takes the board's mutex before touching
 * a row, so parallel workers never mix lines.
 */
#include "cli/StationBoard.h"

#include <cstdio>

#include "dongle/Text.h"

namespace ombrel::cli {
namespace {

// Whole minutes and two-digit seconds: 125 gives "2:05", 600 gives "10:00".
std::string MinutesSeconds(long seconds) {
    const long rest = seconds % 60;
    return std::to_string(seconds / 60) + (rest < 10 ? ":0" : ":") + std::to_string(rest);
}

}  // namespace

std::string FitBoardRow(const std::string& text) {
    constexpr std::size_t kWidth = 66;
    if (text.size() <= kWidth) return text;
    // Steps back over UTF-8 continuation bytes (10xxxxxx): if byte 66 continues a character begun
    // at 65, the cut falls at 65 and 65 bytes are kept.
    std::size_t end = kWidth;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end) + "...";
}

StationBoard::StationBoard(std::vector<std::string> names, bool quiet, bool terminal)
    : names_(std::move(names)),
      texts_(names_.size()),
      lastTenth_(names_.size(), -1),
      quiet_(quiet),
      terminal_(terminal) {}

void StationBoard::setState(std::size_t row, const std::string& text) {
    if (quiet_) return;
    const std::lock_guard<std::mutex> lock(mutex_);
    texts_.at(row) = text;
    if (terminal_) {
        redraw();
    } else {
        plain(row);
    }
}

void StationBoard::setFlash(std::size_t row, int position, int maximum, long secondsLeft) {
    if (quiet_ || maximum <= 0) return;
    const int percent = position * 100 / maximum;
    const std::lock_guard<std::mutex> lock(mutex_);
    if (terminal_) {
        texts_.at(row) =
            Format("%3d %%  ", percent) + Format(_("Block %d von %d, noch %s"), position, maximum,
                                                 MinutesSeconds(secondsLeft).c_str());
        redraw();
    } else if (percent / 10 > lastTenth_.at(row)) {
        lastTenth_[row] = percent / 10;
        texts_[row] = Format("%3d %%  ", percent) + Format(_("Block %d von %d"), position, maximum);
        plain(row);
    }
}

void StationBoard::redraw() {
    std::string text;
    // Back to the first row, then every row rewritten whole.
    if (drawn_) text += "\x1b[" + std::to_string(names_.size()) + "A";
    for (std::size_t i = 0; i < names_.size(); ++i)
        text += "\r\x1b[2K" + names_[i] + ": " + FitBoardRow(texts_[i]) + "\n";
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
    drawn_ = true;
}

void StationBoard::plain(std::size_t row) {
    std::fprintf(stderr, "%s: %s\n", names_[row].c_str(), texts_[row].c_str());
    std::fflush(stderr);
}

}  // namespace ombrel::cli
