#pragma once

#include <QStringList>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/TForm1.h"
#include "dongle/AdapterLayer.h"
#include "app/service/TForm2.h"
#include "sim/SimAdapterLibrary.h"
#include "support/FakePlatform.h"
#include "support/MemoryPreferenceStore.h"

namespace ombrel::testing {

// Thrown by the watchdog clock when an operation waits past its limit: a loop that keeps
// waiting on the unit would otherwise run for ever, even on a virtual clock.
struct WaitedTooLong {
    std::chrono::nanoseconds waited;
};

// Virtual time that can be armed with a limit; a wait beyond it throws WaitedTooLong.
class WatchdogClock final : public Clock {
public:
    Duration now() const override { return now_; }

    void arm(Duration limit) {
        armedAt_ = now_;
        limit_ = now_ + limit;
    }
    void disarm() { limit_.reset(); }

protected:
    void pass(Duration d) override;

private:
    Duration now_{0};
    Duration armedAt_{0};
    std::optional<Duration> limit_;
};

// One complete program on one simulated adapter with its unit: the main window and the
// EEPROM window as the program builds them, in-memory preferences with service mode on and
// the confirmation boxes off, and a fake desktop. Each case of a sweep gets a fresh one.
class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    WatchdogClock clock;
    sim::SimAdapterLibrary lib{clock};
    AdapterLayer adapters{lib, clock};
    FakePlatform platform{clock};
    MemoryPreferenceStore preferences;
    TForm2 eeprom;  // made before the main window, as in the program
    std::unique_ptr<TForm1> form;
    sim::SimAdapter& adapter;

    sim::SimUnit& unit() { return *adapter.unit(); }
    QStringList log() const { return form->logLines(); }
    bool logHas(const QString& line) const { return log().contains(line); }

    // A user's click: nothing happens (and `problems` hears of it) when the control cannot
    // take one because it or its window is disabled.
    bool click(QWidget* control, void (TForm1::*handler)(), std::vector<std::string>& problems);
    // The speed button flips under the user's click before its handler runs.
    bool clickQuery(std::vector<std::string>& problems);
    // One tick of the continuous query, as the timer delivers it 400 ms after the last; none
    // when the timer is not running. Ticks that come due while an operation lets the window
    // repaint are delivered there, as the desktop's event loop does.
    bool tick();
    // Connects the unit as the user does; true when it connected and read the unit.
    bool connect(std::vector<std::string>& problems);

    // The unit's settings bytes as its EEPROM holds them now.
    SettingsRecord unitRecord();

private:
    std::size_t timer1_ = 0;
};

// Readable lines for test messages.
std::string Joined(const QStringList& lines);

}  // namespace ombrel::testing
