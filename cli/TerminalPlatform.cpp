/*
 * Serves platform calls on a terminal: waits go to the session's clock, the date comes from local
 * time, and yes/no questions go to standard error with the answer read from standard input. With a
 * SharedAnswers set through shareAnswers, each distinct question text is put to the technician
 * once and its answer reused.
 */
#include "cli/TerminalPlatform.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <string>

#include "cli/Console.h"
#include "dongle/Text.h"

namespace ombrel::cli {

void TerminalPlatform::sleepMs(int ms) {
    clock_.sleepFor(std::chrono::milliseconds(ms));
}

LocalDate TerminalPlatform::localDate() {
    const std::tm local = LocalTime(std::time(nullptr));
    // tm_year counts from 1900 and tm_mon from 0, so tm_mon 0 gives month 1.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

bool SharedAnswers::ask(const std::string& text, const std::function<bool()>& askTechnician) {
    // The lock stays held while the technician is asked, so a second worker with the same text
    // waits and then finds the stored answer.
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto known = answers_.find(text);
    if (known != answers_.end()) return known->second;
    return answers_[text] = askTechnician();
}

bool TerminalPlatform::askYesNo(const std::string& text) {
    if (shared_) return shared_->ask(text, [&] { return askOnTerminal(text); });
    return askOnTerminal(text);
}

bool TerminalPlatform::askOnTerminal(const std::string& text) {
    std::fprintf(stderr, "%s%s ", text.c_str(), _("[j/N]"));
    std::fflush(stderr);
    std::string answer;
    if (!std::getline(std::cin, answer)) {
        std::fputc('\n', stderr);  // no answer: what follows starts a line of its own
        return false;
    }
    return !answer.empty() &&
           (answer[0] == 'j' || answer[0] == 'J' || answer[0] == 'y' || answer[0] == 'Y');
}

void TerminalPlatform::errorBox(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
}

}  // namespace ombrel::cli
