#include "OutputTest.h"

#include "dongle/Text.h"

namespace ombrel {
namespace {

constexpr std::uint8_t kStatusOutputOn = 0x40;

}  // namespace

OutputTestStep OutputTestTick(OutputTestState& test, bool readOk, std::uint8_t status) {
    OutputTestStep step;
    if (test.state == OutputTestState::kIdle) return step;
    // The time-out wins over a change seen on the same tick.
    if (test.ticks++ > kOutputTestLastTick) {
        step.lines.push_back(N_("Timeout..."));
        step.endTest = true;
        return step;
    }
    if (!readOk) return step;
    const bool outputOn = (status & kStatusOutputOn) != 0;
    if (test.state == OutputTestState::kStarted) {
        test.initialOutputOn = outputOn;
        step.lines.push_back(outputOn ? N_("Ausgang ist EIN, warte auf AUS...")
                                      : N_("Ausgang ist AUS, warte auf EIN..."));
        test.state = OutputTestState::kWaitingForChange;
    } else if (test.state == OutputTestState::kWaitingForChange &&
               outputOn != test.initialOutputOn) {
        step.lines.push_back(N_("Ausgang hat umgeschaltet !"));
        step.lines.push_back(N_("---------OK---------"));
        step.endTest = true;
    }
    return step;
}

}  // namespace ombrel

namespace ombrel {

OutputTestStep LoggedOutputTestTick(Log& log, OutputTestState& test, bool readOk,
                                    std::uint8_t status) {
    OutputTestStep step = OutputTestTick(test, readOk, status);
    for (const char* line : step.lines) log.AppendLog(_(line));
    return step;
}

}  // namespace ombrel
