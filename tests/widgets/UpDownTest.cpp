/*
 * Each test places a QLineEdit and an UpDown side by side with no spacing, in a shown window, and
 * records every button passed by the clicked signal. The tests require that arrow clicks step the
 * position, clamp it at the ends and still signal, and that setRange and setPosition only clamp,
 * without ever signalling. A buddy edit shows the position, accepts typed numbers only within
 * range and only on Return, and turns its Up and Down keys into clicks. The widget must match the
 * edit's height and paint in every state.
 */
#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QLineEdit>
#include <QTest>
#include <vector>

#include "app/widgets/UpDown.h"

namespace ombrel::widgets {
namespace {

using Button = UpDown::Button;

class UpDownTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Zero spacing keeps the spinner flush against the edit, as in the program's dialogs.
        auto* row = new QHBoxLayout(&window);
        row->setSpacing(0);
        row->addWidget(edit);
        row->addWidget(upDown);
        QObject::connect(upDown, &UpDown::clicked,
                         [this](Button button) { clicks.push_back(button); });
        window.show();
    }

    void clickArrow(Button button) {
        // arrowRect gives each arrow's area, so the click lands in its centre whatever the
        // widget's size.
        QTest::mouseClick(upDown, Qt::LeftButton, {}, upDown->arrowRect(button).center());
    }

    QWidget window;
    QLineEdit* edit = new QLineEdit(&window);
    UpDown* upDown = new UpDown(&window);
    std::vector<Button> clicks;
};

TEST_F(UpDownTest, ArrowClickStepsThenSignalsAlsoAtTheEnds) {
    struct Case {
        int minimum, maximum, start;
        Button arrow;
        int expected;
    };
    // A click at an end keeps the position but still signals: from 199 in 2..199, Next stays at
    // 199. The last case checks a negative range: -3 steps to -2.
    const Case cases[] = {
        {0, 197, 0, Button::Next, 1},     {0, 197, 5, Button::Prev, 4},
        {0, 197, 0, Button::Prev, 0},     {2, 199, 199, Button::Next, 199},
        {1, 500, 500, Button::Next, 500}, {1, 25, 1, Button::Prev, 1},
        {-5, -1, -3, Button::Next, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minimum << ".." << c.maximum << " from " << c.start);
        // The range comes first, so the start is clamped only by this case's range and not by the
        // previous one: 500 set under 0..197 would become 197 and stay there under 1..500.
        upDown->setRange(c.minimum, c.maximum);
        upDown->setPosition(c.start);
        clicks.clear();
        int positionInHandler = c.start - 1000;
        // This extra connection captures loop locals by reference; it is disconnected at once so
        // that later clicks never write to a dead variable.
        const auto connection = QObject::connect(upDown, &UpDown::clicked,
                                                 [&] { positionInHandler = upDown->position(); });
        clickArrow(c.arrow);
        QObject::disconnect(connection);
        EXPECT_EQ(upDown->position(), c.expected);
        EXPECT_EQ(positionInHandler, c.expected) << "the handler must see the stepped position";
        EXPECT_EQ(clicks, std::vector<Button>{c.arrow});
    }
}

TEST_F(UpDownTest, CodeClampsAndNeverSignalsAClick) {
    upDown->setRange(2, 199);
    // A new UpDown starts at 0, which is pulled up to the new minimum of 2.
    EXPECT_EQ(upDown->position(), 2) << "position 0 lies below the new range";
    upDown->setPosition(500);
    EXPECT_EQ(upDown->position(), 199);
    upDown->setPosition(-3);
    EXPECT_EQ(upDown->position(), 2);
    upDown->setPosition(150);
    upDown->setRange(0, 15);
    EXPECT_EQ(upDown->position(), 15);
    // An inverted range is collapsed onto its minimum: 10..5 becomes 10..10.
    upDown->setRange(10, 5);
    EXPECT_EQ(upDown->minimum(), 10);
    EXPECT_EQ(upDown->maximum(), 10);
    EXPECT_EQ(upDown->position(), 10);
    EXPECT_TRUE(clicks.empty());
}

TEST_F(UpDownTest, DisabledSpinnerIgnoresTheUser) {
    upDown->setRange(0, 10);
    upDown->setPosition(5);
    edit->setReadOnly(true);
    // With LeaveAlone the spinner never writes the edit's text.
    upDown->setBuddy(edit, UpDown::BuddyText::LeaveAlone);
    // Disabling the window disables both children, so neither arrow clicks nor the buddy's Up key
    // may step.
    window.setEnabled(false);
    clickArrow(Button::Next);
    clickArrow(Button::Prev);
    QTest::keyClick(edit, Qt::Key_Up);
    EXPECT_EQ(upDown->position(), 5);
    EXPECT_TRUE(clicks.empty());
    EXPECT_FALSE(upDown->grab().isNull());
}

TEST_F(UpDownTest, BuddyShowsThePositionAndTakesValidTypedNumbers) {
    upDown->setRange(0, 253);
    // Setting the buddy writes the current position into it at once.
    upDown->setBuddy(edit);
    EXPECT_EQ(edit->text(), "0");
    upDown->setPosition(17);
    EXPECT_EQ(edit->text(), "17");

    edit->selectAll();
    QTest::keyClicks(edit, "120");
    EXPECT_EQ(upDown->position(), 17) << "taken when the edit is done, not at each key";
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(upDown->position(), 120);

    // 300 lies above the maximum of 253, -1 below the minimum of 0, and "x" and "" are not
    // numbers; each is rejected, and the edit's text is put back to 120.
    for (const char* rejected : {"300", "-1", "x", ""}) {
        edit->selectAll();
        QTest::keyClicks(edit, rejected);
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(upDown->position(), 120) << rejected;
        EXPECT_EQ(edit->text(), "120") << rejected;
    }

    edit->selectAll();
    QTest::keyClicks(edit, "50");
    // "50" was typed without Return; the click takes that value first, then steps it to 51.
    clickArrow(Button::Next);  // steps from what was typed
    EXPECT_EQ(upDown->position(), 51);
    EXPECT_EQ(edit->text(), "51");
    EXPECT_EQ(clicks, std::vector<Button>{Button::Next}) << "typing itself is no click";
}

TEST_F(UpDownTest, BuddyArrowKeysActAsArrowClicks) {
    upDown->setRange(1, 25);
    edit->setReadOnly(true);
    edit->setText("0.1s");
    upDown->setBuddy(edit, UpDown::BuddyText::LeaveAlone);
    // The position starts at 1, the minimum; Up, Up, Down traces 1 to 2, to 3, back to 2. "0.1s"
    // is never parsed as a number.
    QTest::keyClick(edit, Qt::Key_Up);
    QTest::keyClick(edit, Qt::Key_Up);
    QTest::keyClick(edit, Qt::Key_Down);
    EXPECT_EQ(upDown->position(), 2);
    EXPECT_EQ(clicks, (std::vector<Button>{Button::Next, Button::Next, Button::Prev}));
    EXPECT_EQ(edit->text(), "0.1s") << "the owner writes this buddy's text";
    upDown->setPosition(7);
    EXPECT_EQ(edit->text(), "0.1s");
}

TEST_F(UpDownTest, AsHighAsTheEditInSmallAndLargeFonts) {
    // Windows' dialog font is small: a line edit keeps a minimum text height below it.
    for (int pixels : {8, 11, 13, 16, 24}) {
        QFont font = window.font();
        font.setPixelSize(pixels);
        window.setFont(font);
        EXPECT_EQ(upDown->sizeHint().height(), edit->sizeHint().height()) << pixels << " px";
    }
}

TEST_F(UpDownTest, ArrowsSplitTheWidgetAndPaint) {
    EXPECT_GT(upDown->width(), 0);
    EXPECT_EQ(upDown->height(), edit->height()) << "lines up with the edit beside it";
    const QRect next = upDown->arrowRect(Button::Next);
    const QRect prev = upDown->arrowRect(Button::Prev);
    // Next lies above Prev, and the two areas do not overlap.
    EXPECT_LT(next.center().y(), prev.center().y());
    EXPECT_FALSE(next.intersects(prev));
    QTest::mousePress(upDown, Qt::LeftButton, {}, next.center());  // painted while held
    EXPECT_FALSE(upDown->grab().isNull());
    QTest::mouseRelease(upDown, Qt::LeftButton, {}, next.center());
    // A press followed by a release counts as one click.
    EXPECT_EQ(clicks.size(), 1u);
}

}  // namespace
}  // namespace ombrel::widgets
