#pragma once

#include <cstdint>
#include <vector>

#include "dongle/Log.h"

namespace ombrel {

// The output test riding on the continuous query: it notes the unit's output at the first
// good read-out and waits for the output to change, or gives up after a number of ticks.
struct OutputTestState {
    enum : std::int32_t { kIdle = 0, kStarted = 1, kWaitingForChange = 2 };

    std::int32_t state = kIdle;
    std::int32_t ticks = 0;        // query ticks since the test started
    bool initialOutputOn = false;  // output bit of the first good read-out of the test
};

// The highest tick count a test may reach before it times out: the 39th tick ends it.
inline constexpr std::int32_t kOutputTestLastTick = 37;

// What one query tick means for the output test.
struct OutputTestStep {
    std::vector<const char*> lines;  // German log texts, in order, before the catalog look-up
    bool endTest = false;            // the caller ends the test after appending the lines
};

// One tick after its read-out: `readOk` tells whether the read-out got a good answer and
// `status` is that answer's status byte. Advances the tick counter and notes the output
// level; ending the test (state back to idle) is the caller's, after the lines.
OutputTestStep OutputTestTick(OutputTestState& test, bool readOk, std::uint8_t status);

// The same, with the step's lines looked up and appended to the log.
OutputTestStep LoggedOutputTestTick(Log& log, OutputTestState& test, bool readOk,
                                    std::uint8_t status);

}  // namespace ombrel
