#pragma once

#include <QWidget>
#include <memory>
#include <vector>

class QCheckBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTimer;

namespace ombrel {

class AdapterLibrary;
class Clock;

namespace sim {
class SimAdapterLibrary;
class SimUnit;
}  // namespace sim

// A small window that exists only with the simulated adapters: a finger on each simulated
// unit's button (press and hold, or latch it down) and a look at what the unit senses and
// drives, refreshed a few times a second.
class SimulatorPanel : public QWidget {
    Q_OBJECT
public:
    SimulatorPanel(sim::SimAdapterLibrary& library, Clock& clock, QWidget* parent = nullptr);
    // The units behind adapters 1, 2, ... (nullptr where an adapter has none).
    SimulatorPanel(const std::vector<sim::SimUnit*>& units, Clock& clock,
                   QWidget* parent = nullptr);
    ~SimulatorPanel() override;

    // Reads every unit's level, button and output into the panel.
    void refresh();

private:
    struct UnitRow {
        sim::SimUnit* unit = nullptr;
        QPushButton* press = nullptr;
        QCheckBox* hold = nullptr;
        QProgressBar* levelBar = nullptr;
        QLabel* level = nullptr;
        QLabel* button = nullptr;
        QLabel* output = nullptr;
        QLabel* mode = nullptr;
        QSpinBox* resting = nullptr;
        QSpinBox* pressedLevel = nullptr;
    };
    QGroupBox* addUnit(std::size_t adapterIndex, sim::SimUnit& unit);

    std::vector<UnitRow> rows_;
    QTimer* refreshTimer_;
};

// Shows the panel beside `window` when `library` is the simulator; nullptr otherwise.
std::unique_ptr<SimulatorPanel> ShowSimulatorPanel(AdapterLibrary& library, Clock& clock,
                                                   QWidget* window);
// Shows the panel for these units beside `window`.
std::unique_ptr<SimulatorPanel> ShowSimulatorPanel(const std::vector<sim::SimUnit*>& units,
                                                   Clock& clock, QWidget* window);

}  // namespace ombrel
