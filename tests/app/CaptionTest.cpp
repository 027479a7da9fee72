// How the window's captions look: coloured ones grey out with their button.
#include <QApplication>
#include <QImage>

#include "WindowFixture.h"

inline void PrintTo(const QColor& c, std::ostream* os) {
    *os << c.name(QColor::HexArgb).toStdString();
}

namespace ombrel::testing {
namespace {

// Pixels of about the caption colour's hue, well saturated; a greyed caption and a
// greyed image have none.
int pixelsInHueOf(const QImage& image, const QColor& colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.hsvSaturationF() < 0.6f || c.valueF() < 0.3f) continue;
            const int distance = std::abs(c.hsvHue() - colour.hsvHue());
            if (std::min(distance, 360 - distance) <= 20) ++count;
        }
    }
    return count;
}

TEST_F(WindowTest, ColouredCaptionsGreyOutWithTheirButtonAndKeepTheirColourWhenEnabled) {
    showWindow();
    form->showServiceControls(true);
    struct Row {
        const char* name;
        QColor colour;
    };
    const Row rows[] = {
        {"bbRead", QColor(0, 0x80, 0)},       {"bbSend", QColor(0xFF, 0, 0)},
        {"bbDisconnect", QColor(0xFF, 0, 0)}, {"bbKal", QColor(0xFF, 0, 0)},
        {"bbConnect", QColor(0, 0x80, 0)},    {"bbUpdate", QColor(0, 0, 0xFF)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        QWidget* button = control(r.name);
        button->setEnabled(true);
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            EXPECT_EQ(button->palette().color(group, QPalette::ButtonText), r.colour);
        EXPECT_GT(pixelsInHueOf(button->grab().toImage(), r.colour), 0);

        button->setEnabled(false);
        EXPECT_EQ(button->palette().color(QPalette::Disabled, QPalette::ButtonText),
                  QApplication::palette(button).color(QPalette::Disabled, QPalette::ButtonText))
            << "the style's greyed caption";
        EXPECT_EQ(pixelsInHueOf(button->grab().toImage(), r.colour), 0);
    }
}

}  // namespace
}  // namespace ombrel::testing
