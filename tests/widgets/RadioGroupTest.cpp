/*
 * Each test starts with a RadioGroup titled "Funktion", holding three items, laid out in a shown
 * window. Every clicked signal is counted, and the itemIndex read inside the handler is recorded.
 * The tests require that an index set from code is clamped and silent, that a user click selects
 * first and signals second, that a disabled group ignores clicks, that new item lists keep the
 * index where they can, and that columns fill top to bottom.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTest>
#include <QVBoxLayout>

#include "app/widgets/RadioGroup.h"

namespace ombrel::widgets {
namespace {

class RadioGroupTest : public ::testing::Test {
protected:
    void SetUp() override {
        (new QVBoxLayout(&window))->addWidget(group);
        group->setTitle("Funktion");
        group->setItems({"Statisch", "Dynamisch", "FlipFlop"});
        // The handler reads itemIndex at signal time, which shows whether the selection changed
        // before the signal or after it.
        QObject::connect(group, &RadioGroup::clicked, [this] {
            ++clicks;
            indexInHandler = group->itemIndex();
        });
        window.show();
    }

    // A click on the item's round indicator, where a user aims.
    void clickItem(int index) {
        QAbstractButton* button = group->itemButton(index);
        ASSERT_NE(button, nullptr);
        // x = 7 at half height aims at the round indicator rather than the text, as a user would.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(7, button->height() / 2));
    }

    int checkedButtons() const {
        int checked = 0;
        // An exclusive group should give 0 or 1 here; 2 or more would mean the exclusivity broke.
        for (int i = 0; i < group->count(); ++i)
            checked += group->itemButton(i)->isChecked() ? 1 : 0;
        return checked;
    }

    QWidget window;
    RadioGroup* group = new RadioGroup(&window);
    int clicks = 0;
    // -2 differs from -1, the value for no selection, so it stays visible when the handler never
    // ran.
    int indexInHandler = -2;
};

TEST_F(RadioGroupTest, IndexFromCodeIsClampedAndSilent) {
    const struct {
        int set, expected;
    } cases[] = {{1, 1}, {5, 2}, {3, 2}, {2, 2}, {0, 0}, {-1, -1}, {-7, -1}};
    for (const auto& c : cases) {
        group->setItemIndex(c.set);
        EXPECT_EQ(group->itemIndex(), c.expected) << "set " << c.set;
        EXPECT_EQ(checkedButtons(), c.expected < 0 ? 0 : 1) << "set " << c.set;
        if (c.expected >= 0) {
            EXPECT_TRUE(group->itemButton(c.expected)->isChecked());
        }
    }
    // None of the setItemIndex calls above may emit clicked.
    EXPECT_EQ(clicks, 0);

    // With no items even index 0 is out of range, so it clamps to -1.
    RadioGroup empty;
    empty.setItemIndex(0);
    EXPECT_EQ(empty.itemIndex(), -1);
}

TEST_F(RadioGroupTest, UserClickSelectsThenSignals) {
    EXPECT_EQ(group->itemIndex(), -1) << "a new group has nothing selected";
    clickItem(1);
    EXPECT_EQ(group->itemIndex(), 1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(indexInHandler, 1) << "the handler must see the new selection";
    clickItem(1);
    // Clicking the already checked item leaves the selection as it is, so no signal is emitted.
    EXPECT_EQ(clicks, 1) << "the selected item clicked again changes nothing";
    clickItem(2);
    EXPECT_EQ(group->itemIndex(), 2);
    EXPECT_EQ(clicks, 2);
    group->setItemIndex(0);
    EXPECT_EQ(clicks, 2);
    clickItem(2);
    // After setItemIndex(0) moves the selection away from 2, clicking 2 is a change again and
    // signals.
    EXPECT_EQ(clicks, 3) << "the index set from code is the one the user changes";
}

TEST_F(RadioGroupTest, DisabledGroupIgnoresTheUser) {
    group->setItemIndex(0);
    group->setEnabled(false);
    clickItem(2);
    EXPECT_EQ(group->itemIndex(), 0);
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(group->grab().isNull());
}

TEST_F(RadioGroupTest, NewItemsKeepTheIndexWherePossible) {
    group->setItemIndex(2);
    QAbstractButton* before = group->itemButton(0);
    // A window translation writes the property with the translated texts.
    group->setProperty("items", QStringList{"Static", "Dynamic", "Flip-flop"});
    EXPECT_EQ(group->items(), (QStringList{"Static", "Dynamic", "Flip-flop"}));
    // With an unchanged item count the existing button objects are reused and only relabelled.
    EXPECT_EQ(group->itemButton(0), before) << "same count: only the texts change";
    EXPECT_EQ(group->itemButton(2)->text(), "Flip-flop");
    EXPECT_EQ(group->itemIndex(), 2);

    group->setItems({"NO (Schließer)", "NC (Öffner)"});
    EXPECT_EQ(group->count(), 2);
    // Index 2 does not exist in a two-item list, so it clamps to 1.
    EXPECT_EQ(group->itemIndex(), 1) << "shorter list: the last item";
    EXPECT_EQ(checkedButtons(), 1);
    clickItem(0);
    EXPECT_EQ(group->itemIndex(), 0);
    EXPECT_EQ(clicks, 1);

    group->setItems({});
    EXPECT_EQ(group->itemIndex(), -1);
    // An index past the end gives nullptr rather than a button.
    EXPECT_EQ(group->itemButton(0), nullptr);
}

TEST_F(RadioGroupTest, ColumnsAreFilledOneAfterTheOther) {
    group->setItems({"a", "b", "c", "d", "e"});
    group->setColumns(2);
    window.resize(400, 200);
    // Forces the layout to assign geometry now, so positions are valid without running the event
    // loop.
    group->layout()->activate();
    auto pos = [this](int i) { return group->itemButton(i)->geometry().topLeft(); };
    // 3 rows: a b c in the first column, d e in the second.
    EXPECT_EQ(pos(0).x(), pos(2).x());
    EXPECT_LT(pos(0).y(), pos(1).y());
    EXPECT_LT(pos(1).y(), pos(2).y());
    EXPECT_GT(pos(3).x(), pos(0).x());
    EXPECT_EQ(pos(3).y(), pos(0).y());
    EXPECT_EQ(pos(4).y(), pos(1).y());
}

}  // namespace
}  // namespace ombrel::widgets
