/*
 * Drives a SimulatorPanel built over a simulated adapter library and a virtual clock, finding its
 * widgets by object name and checking that each one reaches the unit. The press button, the hold
 * box and the resting-level spin box act on the unit, and the level and output labels read back
 * what it senses.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include "app/SimulatorPanel.h"
#include "sim/SimAdapterLibrary.h"
#include "sim/VirtualClock.h"

namespace ombrel {
namespace {

TEST(SimulatorPanel, PressesTheUnitsButtonAndShowsWhatItSenses) {
    sim::VirtualClock clock;
    sim::SimAdapterLibrary lib(clock);
    lib.addOtherChip();  // no unit behind it: no row
    sim::SimUnit& unit = *lib.addAdapter().unit();
    unit.powerOn(true);
    SimulatorPanel panel(lib, clock);
    auto* press = panel.findChild<QPushButton*>(QStringLiteral("simPress1"));
    auto* hold = panel.findChild<QCheckBox*>(QStringLiteral("simHold1"));
    auto* level = panel.findChild<QLabel*>(QStringLiteral("simLevel1"));
    ASSERT_TRUE(press && hold && level);
    // The chip without a unit gets no widgets, so only the adapter added second has a row, and its
    // widget names end in 1.
    EXPECT_EQ(panel.findChild<QPushButton*>(QStringLiteral("simPress0")), nullptr);
    EXPECT_EQ(level->text(), QStringLiteral("Level: 16000"));

    QTest::mousePress(press, Qt::LeftButton);
    EXPECT_TRUE(unit.pressed());
    // The level label changes as soon as the button goes down, from 16000 to 14800, with no
    // refresh() call.
    EXPECT_EQ(level->text(), QStringLiteral("Level: 14800"));
    // Only the virtual clock moves here, so 60 ms pass at once; refresh() is called afterwards so
    // that the output label shows the state reached after that time.
    clock.sleepMs(60);
    panel.refresh();
    EXPECT_EQ(panel.findChild<QLabel*>(QStringLiteral("simOutput1"))->text(),
              QStringLiteral("Output: ON"));
    QTest::mouseRelease(press, Qt::LeftButton);
    EXPECT_FALSE(unit.pressed());

    hold->setChecked(true);
    // With hold checked, a full click (press and release) leaves the unit pressed, and unchecking
    // the box releases it.
    QTest::mouseClick(press, Qt::LeftButton);
    EXPECT_TRUE(unit.pressed()) << "latched";
    hold->setChecked(false);
    EXPECT_FALSE(unit.pressed());

    panel.findChild<QSpinBox*>(QStringLiteral("simResting1"))->setValue(15890);
    EXPECT_EQ(unit.sensor.restingLevel, 15890);
}

}  // namespace
}  // namespace ombrel
