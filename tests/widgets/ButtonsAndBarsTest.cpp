/*
 * Tests three custom widgets: a SpeedButton that latches down on a click, a TrackBar with a
 * selection band and a background colour, and a ProgressBar with a settable bar colour. Most tests
 * put the widget in a shown window, grab it as an image and compare pixel colours, so the results
 * come from how the active style paints. ProbeBar asks the style where the handle sits for a given
 * value, so the band edges can be checked against handle centres.
 */
#include <gtest/gtest.h>

#include <QStyleOptionSlider>
#include <QTest>
#include <vector>

#include "app/widgets/Images.h"
#include "app/widgets/ProgressBar.h"
#include "app/widgets/SpeedButton.h"
#include "app/widgets/TrackBar.h"

namespace ombrel::widgets {
namespace {

TEST(SpeedButtonTest, StaysDownAfterAClickAndComesUpAtTheNext) {
    QWidget window;
    // The window is the parent and deletes the button with itself.
    auto* button = new SpeedButton(&window);
    button->setIcon(icon(image::kContinuousQuery));
    std::vector<bool> downInHandler;
    // The handler already sees the toggled state: true after the first click, false after the
    // second.
    QObject::connect(button, &QAbstractButton::clicked,
                     [&] { downInHandler.push_back(button->down()); });
    window.show();

    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(button->down());
    // Painting with the icon set yields an image.
    EXPECT_FALSE(button->grab().isNull());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(button->down());
    EXPECT_EQ(downInHandler, (std::vector<bool>{true, false}));

    button->setDownState(true);
    EXPECT_TRUE(button->down());
    button->setDownState(false);
    EXPECT_FALSE(button->down());
    // setDownState changes the state without emitting clicked.
    EXPECT_EQ(downInHandler.size(), 2u) << "setting the state from code is no click";
}

TEST(TrackBarTest, SelectionIsSetAndCleared) {
    TrackBar bar(Qt::Horizontal);
    bar.setRange(14560, 16480);
    EXPECT_FALSE(bar.hasSelection());
    bar.setSelection(15200, 15600);
    EXPECT_EQ(bar.selStart(), 15200);
    EXPECT_EQ(bar.selEnd(), 15600);
    EXPECT_TRUE(bar.hasSelection());
    // Clearing resets both ends to 0, not to the range's minimum.
    bar.clearSelection();
    EXPECT_EQ(bar.selStart(), 0);
    EXPECT_EQ(bar.selEnd(), 0);
    EXPECT_FALSE(bar.hasSelection());
    bar.setSelection(15000, 15000);
    EXPECT_FALSE(bar.hasSelection()) << "equal ends show no band";
    EXPECT_TRUE(bar.selectionRect().isEmpty());
}

// Exposes where the style puts the handle for a value.
class ProbeBar : public TrackBar {
public:
    using TrackBar::TrackBar;
    // Fills the option from the bar as it is, then overrides only the slider position, so the
    // bar's own value stays unchanged; the style places the handle, and the x of its centre is
    // returned.
    int handleCentreAt(int value) const {
        QStyleOptionSlider option;
        initStyleOption(&option);
        option.sliderPosition = value;
        return style()
            ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this)
            .center()
            .x();
    }
};

TEST(TrackBarTest, BandIsPaintedBetweenItsPositionsAlsoWhenDisabled) {
    QWidget window;
    auto* bar = new ProbeBar(Qt::Horizontal, &window);
    bar->setGeometry(10, 10, 300, 30);
    bar->setRange(0, 100);
    bar->setValue(30);
    bar->setTickPosition(QSlider::TicksBelow);
    bar->setTickInterval(1);
    window.show();

    // The ends are taken in either order; here the band runs from 50 to 80.
    bar->setSelection(80, 50);  // either order
    const QRect band = bar->selectionRect();
    ASSERT_FALSE(band.isEmpty());
    EXPECT_EQ(band.left(), bar->handleCentreAt(50));
    EXPECT_EQ(band.right(), bar->handleCentreAt(80));

    const QColor highlight = bar->palette().color(QPalette::Active, QPalette::Highlight);
    const int y = band.center().y();
    // The band uses the Active highlight colour even when the bar is disabled.
    for (bool enabled : {true, false}) {
        SCOPED_TRACE(enabled ? "enabled" : "disabled");
        bar->setEnabled(enabled);
        const QImage image = bar->grab().toImage();
        EXPECT_EQ(image.pixelColor(band.center()), highlight);
        // The groove looks the same below the handle (where a plain slider is filled) as
        // above it: the band is the only highlighted part.
        const QColor groove = image.pixelColor(bar->handleCentreAt(92), y);
        EXPECT_NE(groove, highlight);
        EXPECT_EQ(image.pixelColor(bar->handleCentreAt(12), y), groove);
    }

    // Ends outside 0..100 are clipped, so the band spans the whole range.
    bar->setSelection(-50, 500);  // clipped to the range
    EXPECT_EQ(bar->selectionRect().left(), bar->handleCentreAt(0));
    EXPECT_EQ(bar->selectionRect().right(), bar->handleCentreAt(100));
}

TEST(TrackBarTest, BackgroundColourFillsTheBar) {
    QWidget window;
    auto* bar = new TrackBar(Qt::Vertical, &window);
    bar->setGeometry(0, 0, 30, 90);
    bar->setRange(1, 4);
    bar->setTickPosition(QSlider::TicksBothSides);
    window.show();
    const QColor darkGreen(0x00, 0x80, 0x00);
    bar->setBackgroundColor(darkGreen);
    EXPECT_EQ(bar->backgroundColor(), darkGreen);
    // The corner pixel shows the background rather than the groove or the ticks.
    EXPECT_EQ(bar->grab().toImage().pixelColor(1, 1), darkGreen);
    // An invalid colour returns the bar to the style's own background.
    bar->setBackgroundColor(QColor());
    EXPECT_NE(bar->grab().toImage().pixelColor(1, 1), darkGreen);
}

TEST(ProgressBarTest, BarColourIsSetAndShownAlsoWhenDisabled) {
    QWidget window;
    auto* bar = new ProgressBar(&window);
    bar->setGeometry(0, 0, 200, 20);
    bar->setRange(0, 100);
    // At 100 the centre pixel lies inside the filled bar.
    bar->setValue(100);
    window.show();
    auto barCentre = [bar] { return bar->grab().toImage().pixelColor(bar->rect().center()); };

    EXPECT_FALSE(bar->barColor().isValid());
    const QColor styleDefault = barCentre();

    bar->setBarColor(QColor(255, 0, 0));
    EXPECT_EQ(bar->barColor(), QColor(255, 0, 0));
    for (bool enabled : {true, false}) {
        bar->setEnabled(enabled);
        const QColor shown = barCentre();
        // Thresholds rather than exact colours, since the style may shade the fill.
        EXPECT_GT(shown.red(), 180) << (enabled ? "enabled" : "disabled");
        EXPECT_LT(shown.green(), 90);
        EXPECT_LT(shown.blue(), 90);
    }
    bar->setBarColor(QColor(0, 0, 255));
    EXPECT_GT(barCentre().blue(), 180);
    EXPECT_LT(barCentre().red(), 90);

    bar->setBarColor(QColor());
    EXPECT_FALSE(bar->barColor().isValid());
    // Enabled again, as styleDefault was captured while enabled; the invalid colour brings back
    // exactly the style's fill.
    bar->setEnabled(true);
    EXPECT_EQ(barCentre(), styleDefault);
}

}  // namespace
}  // namespace ombrel::widgets
