#pragma once

#include <functional>

namespace ombrel {

// How many device operations are running on the GUI thread right now. A device operation
// may let the window repaint in the middle (a read-out processes pending events once before
// it talks to the unit), and a due timer tick is delivered then too. The continuous query's
// tick asks this counter first and skips itself while anything else talks to the unit, so
// two exchanges never interleave on the one line.
struct DeviceActivity {
    int running = 0;
    // Runs when the last running operation ends (a close the user asked for meanwhile).
    std::function<void()> onIdle;

    bool busy() const { return running > 0; }
};

// Marks one device operation for the length of a scope; nests.
class DeviceOperation {
public:
    explicit DeviceOperation(DeviceActivity& activity) : activity_(activity) {
        ++activity_.running;
    }
    ~DeviceOperation() {
        if (--activity_.running == 0 && activity_.onIdle) activity_.onIdle();
    }
    DeviceOperation(const DeviceOperation&) = delete;
    DeviceOperation& operator=(const DeviceOperation&) = delete;

private:
    DeviceActivity& activity_;
};

}  // namespace ombrel
