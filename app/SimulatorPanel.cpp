#include "SimulatorPanel.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "sim/SimAdapterLibrary.h"

namespace ombrel {
namespace {

constexpr int kRefreshMs = 100;
// The level bar's span: wide enough for any sensible resting and pressed level.
constexpr int kLevelBarMin = 10000;
constexpr int kLevelBarMax = 20000;

QString ModeText(sim::SimUnit::Mode mode) {
    switch (mode) {
        case sim::SimUnit::Mode::Off:
            return QStringLiteral("off");
        case sim::SimUnit::Mode::Operating:
            return QStringLiteral("operating");
        case sim::SimUnit::Mode::Communication:
            return QStringLiteral("communication");
        case sim::SimUnit::Mode::Update:
            return QStringLiteral("update");
    }
    return {};
}

QSpinBox* LevelSpin(QWidget* parent, const QString& name, int value) {
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(name);
    spin->setRange(0, 0xFFFF);
    spin->setSingleStep(10);
    spin->setValue(value);
    return spin;
}

}  // namespace

namespace {
std::vector<sim::SimUnit*> UnitsOf(sim::SimAdapterLibrary& library) {
    std::vector<sim::SimUnit*> units;
    for (std::size_t i = 0; i < library.adapterCount(); ++i)
        units.push_back(library.adapter(i).unit());
    return units;
}
}  // namespace

SimulatorPanel::SimulatorPanel(sim::SimAdapterLibrary& library, Clock& clock, QWidget* parent)
    : SimulatorPanel(UnitsOf(library), clock, parent) {}

SimulatorPanel::SimulatorPanel(const std::vector<sim::SimUnit*>& units, Clock& clock,
                               QWidget* parent)
    : QWidget(parent, Qt::Window), refreshTimer_(new QTimer(this)) {
    setObjectName(QStringLiteral("SimulatorPanel"));
    setWindowTitle(QStringLiteral("Simulated unit"));
    // Closing the main window ends the program even while this one is open.
    setAttribute(Qt::WA_QuitOnClose, false);
    auto* layout = new QVBoxLayout(this);
    for (std::size_t i = 0; i < units.size(); ++i) {
        sim::SimUnit* unit = units[i];
        if (!unit) continue;
        unit->attachClock(&clock);
        layout->addWidget(addUnit(i, *unit));
    }
    if (rows_.empty()) layout->addWidget(new QLabel(QStringLiteral("No simulated unit."), this));
    connect(refreshTimer_, &QTimer::timeout, this, &SimulatorPanel::refresh);
    refreshTimer_->start(kRefreshMs);
    refresh();
}

SimulatorPanel::~SimulatorPanel() {
    // The units outlive the panel; they must not ask a clock the panel handed them later.
    for (UnitRow& row : rows_) row.unit->attachClock(nullptr);
}

QGroupBox* SimulatorPanel::addUnit(std::size_t adapterIndex, sim::SimUnit& unit) {
    const QString n = QString::number(adapterIndex);
    auto* group = new QGroupBox(QStringLiteral("Unit at adapter %1").arg(adapterIndex + 1), this);
    group->setObjectName(QStringLiteral("simUnit") + n);
    auto* grid = new QGridLayout(group);

    UnitRow row;
    row.unit = &unit;
    row.press = new QPushButton(QStringLiteral("Press"), group);
    row.press->setObjectName(QStringLiteral("simPress") + n);
    row.press->setToolTip(QStringLiteral("Actuates the button while held down"));
    row.hold = new QCheckBox(QStringLiteral("Hold down"), group);
    row.hold->setObjectName(QStringLiteral("simHold") + n);
    row.levelBar = new QProgressBar(group);
    row.levelBar->setObjectName(QStringLiteral("simLevelBar") + n);
    row.levelBar->setRange(kLevelBarMin, kLevelBarMax);
    row.levelBar->setTextVisible(false);
    row.level = new QLabel(group);
    row.level->setObjectName(QStringLiteral("simLevel") + n);
    row.button = new QLabel(group);
    row.button->setObjectName(QStringLiteral("simButton") + n);
    row.output = new QLabel(group);
    row.output->setObjectName(QStringLiteral("simOutput") + n);
    row.mode = new QLabel(group);
    row.mode->setObjectName(QStringLiteral("simMode") + n);
    row.resting = LevelSpin(group, QStringLiteral("simResting") + n, unit.sensor.restingLevel);
    row.pressedLevel =
        LevelSpin(group, QStringLiteral("simPressedLevel") + n, unit.sensor.pressedLevel);

    grid->addWidget(row.press, 0, 0);
    grid->addWidget(row.hold, 0, 1);
    grid->addWidget(row.levelBar, 1, 0, 1, 2);
    grid->addWidget(row.level, 2, 0);
    grid->addWidget(row.mode, 2, 1);
    grid->addWidget(row.button, 3, 0);
    grid->addWidget(row.output, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("Resting level"), group), 4, 0);
    grid->addWidget(row.resting, 4, 1);
    grid->addWidget(new QLabel(QStringLiteral("Pressed level"), group), 5, 0);
    grid->addWidget(row.pressedLevel, 5, 1);

    sim::SimUnit* u = &unit;
    QCheckBox* hold = row.hold;
    QPushButton* press = row.press;
    connect(row.press, &QPushButton::pressed, this, [this, u] {
        u->press();
        refresh();
    });
    connect(row.press, &QPushButton::released, this, [this, u, hold] {
        if (!hold->isChecked()) u->release();
        refresh();
    });
    connect(row.hold, &QCheckBox::toggled, this, [this, u, press](bool on) {
        if (on)
            u->press();
        else if (!press->isDown())
            u->release();
        refresh();
    });
    connect(row.resting, &QSpinBox::valueChanged, this,
            [u](int v) { u->sensor.restingLevel = static_cast<std::uint16_t>(v); });
    connect(row.pressedLevel, &QSpinBox::valueChanged, this,
            [u](int v) { u->sensor.pressedLevel = static_cast<std::uint16_t>(v); });
    rows_.push_back(row);
    return group;
}

void SimulatorPanel::refresh() {
    for (UnitRow& row : rows_) {
        const int level = row.unit->liveLevel();
        row.levelBar->setValue(std::clamp(level, kLevelBarMin, kLevelBarMax));
        row.level->setText(QStringLiteral("Level: %1").arg(level));
        row.button->setText(row.unit->actuated() ? QStringLiteral("Button: actuated")
                                                 : QStringLiteral("Button: not actuated"));
        row.output->setText(row.unit->outputOn() ? QStringLiteral("Output: ON")
                                                 : QStringLiteral("Output: off"));
        row.mode->setText(QStringLiteral("Mode: ") + ModeText(row.unit->mode()));
    }
}

std::unique_ptr<SimulatorPanel> ShowSimulatorPanel(AdapterLibrary& library, Clock& clock,
                                                   QWidget* window) {
    auto* simulated = dynamic_cast<sim::SimAdapterLibrary*>(&library);
    if (!simulated) return nullptr;
    return ShowSimulatorPanel(UnitsOf(*simulated), clock, window);
}

std::unique_ptr<SimulatorPanel> ShowSimulatorPanel(const std::vector<sim::SimUnit*>& units,
                                                   Clock& clock, QWidget* window) {
    auto panel = std::make_unique<SimulatorPanel>(units, clock);
    if (window) panel->move(window->frameGeometry().topRight() + QPoint(8, 0));
    panel->show();
    return panel;
}

}  // namespace ombrel
