/*
 * Checks every name in image::kAll against the image functions: each must give a non-null icon
 * that draws visible pixels at 24x24, a non-empty natural size, and a picture that keeps its
 * logical size under a device pixel ratio. Each name must also be distinct from every other.
 * Further tests pin the natural sizes of selected images, require each unlit LED to be white where
 * its lit twin shows mostly its own colour, and check that unknown names or a zero size give null
 * results.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <set>
#include <string>

#include "app/widgets/Images.h"

namespace ombrel::widgets {
namespace {

// Stops at the first pixel with any alpha, so a fully transparent image, or one of size 0x0,
// counts as blank.
bool hasInk(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).alpha() > 0) return true;
    return false;
}

TEST(ImagesTest, EveryImageLoadsAndRenders) {
    // Duplicate strings collapse in the set, so the size check after the loop fails if two entries
    // of kAll share a name.
    std::set<std::string> names;
    for (const char* name : image::kAll) {
        SCOPED_TRACE(name);
        names.insert(name);
        const QIcon asIcon = icon(name);
        ASSERT_FALSE(asIcon.isNull());
        const QPixmap atButtonSize = asIcon.pixmap(24, 24);
        // A null pixmap here means the icon could not be rendered at all, not merely drawn blank.
        ASSERT_FALSE(atButtonSize.isNull()) << "SVG icon engine missing?";
        EXPECT_TRUE(hasInk(atButtonSize.toImage()));

        const QSize natural = naturalSize(name);
        ASSERT_FALSE(natural.isEmpty());
        // Logical size times ratio: a 24x24 image asked for at 48x48 with ratio 1.5 has 72x72
        // device pixels, while deviceIndependentSize reports 48x48.
        const QPixmap stretched = picture(name, natural * 2, 1.5);
        EXPECT_EQ(stretched.size(), natural * 3);
        EXPECT_EQ(stretched.deviceIndependentSize().toSize(), natural * 2);
        EXPECT_TRUE(hasInk(stretched.toImage()));
    }
    EXPECT_EQ(names.size(), image::kAll.size()) << "two roles share a name";
}

TEST(ImagesTest, ImagesAreDrawnForTheSizeTheyAreShownAt) {
    const struct {
        const char* name;
        QSize size;
    } cases[] = {
        {image::kWindowIcon, {32, 32}},      {image::kConnect, {24, 24}},
        {image::kContinuousQuery, {24, 24}}, {image::kLedRed, {41, 17}},
        {image::kLedBlueOff, {41, 17}},      {image::kInput1, {25, 25}},
        {image::kInput2, {25, 25}},          {image::kButtonPressed, {71, 25}},
        {image::kOutputOn, {41, 33}},
    };
    // Each entry is the size the image is shown at, so a drawing with other proportions or size
    // fails here.
    for (const auto& c : cases) EXPECT_EQ(naturalSize(c.name), c.size) << c.name;
}

TEST(ImagesTest, UnlitLedIsAWhiteBarTheSizeOfItsColouredTwin) {
    const struct {
        const char* lit;
        const char* unlit;
        QRgb colourChannelMask;
    } leds[] = {
        {image::kLedRed, image::kLedRedOff, 0xFF0000},
        {image::kLedGreen, image::kLedGreenOff, 0x00FF00},
        {image::kLedBlue, image::kLedBlueOff, 0x0000FF},
    };
    for (const auto& led : leds) {
        SCOPED_TRACE(led.lit);
        const QSize size = naturalSize(led.lit);
        EXPECT_EQ(naturalSize(led.unlit), size);
        // Below the gloss line, in the middle of the bar.
        const QPoint inside(size.width() / 2, size.height() * 2 / 3);
        const QColor unlit = picture(led.unlit, size).toImage().pixelColor(inside);
        EXPECT_EQ(unlit, QColor(Qt::white));
        const QRgb lit = picture(led.lit, size).toImage().pixel(inside);
        const auto channel = [](QRgb rgb, QRgb mask) {
            // Any mask other than red or green selects the blue channel.
            return mask == 0xFF0000 ? qRed(rgb) : mask == 0x00FF00 ? qGreen(rgb) : qBlue(rgb);
        };
        for (QRgb other : {QRgb(0xFF0000), QRgb(0x00FF00), QRgb(0x0000FF)}) {
            if (other != led.colourChannelMask) {
                // The LED's own channel must beat every other channel by more than 60: red 200
                // against green 150 fails, since 200 is not above 210.
                EXPECT_GT(channel(lit, led.colourChannelMask), channel(lit, other) + 60);
            }
        }
    }
}

TEST(ImagesTest, UnknownNameGivesNothing) {
    EXPECT_TRUE(icon("no-such-image").isNull());
    EXPECT_TRUE(picture("no-such-image", {10, 10}).isNull());
    EXPECT_TRUE(naturalSize("no-such-image").isEmpty());
    // A known name still gives a null picture when asked for at zero size.
    EXPECT_TRUE(picture(image::kLedRed, {0, 0}).isNull());
}

}  // namespace
}  // namespace ombrel::widgets
