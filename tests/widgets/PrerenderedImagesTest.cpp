// The PNG renderings in the checkout (app/widgets/images/png/) that builds without Qt SVG
// show, against fresh renderings of their SVG drawings. On failure, render them anew:
//   build/app/widgets/ombrel_render_images app/widgets/images/png
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QStringList>
#include <cstdlib>

#include "app/widgets/Images.h"

namespace ombrel::widgets {
namespace {

const QDir kRenderings(QStringLiteral(OMBREL_PRERENDERED_IMAGES));

// The largest difference of any channel of any pixel; -1 when the sizes differ.
int largestDifference(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return -1;
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    int largest = 0;
    for (int row = 0; row < x.height(); ++row) {
        for (int column = 0; column < x.width(); ++column) {
            const QRgb p = x.pixel(column, row);
            const QRgb q = y.pixel(column, row);
            for (int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q),
                          qAlpha(p) - qAlpha(q)})
                largest = std::max(largest, std::abs(d));
        }
    }
    return largest;
}

TEST(PrerenderedImagesTest, EveryRenderingMatchesAFreshRenderingOfItsDrawing) {
    for (const char* name : image::kAll) {
        for (int scale : kPrerenderedScales) {
            const QString file = prerenderedFileName(name, scale);
            SCOPED_TRACE(file.toStdString());
            const QImage kept(kRenderings.filePath(file));
            ASSERT_FALSE(kept.isNull()) << "missing";
            const QImage fresh = picture(name, naturalSize(name) * scale).toImage();
            // Room for rounding only; a changed drawing differs by far more.
            const int difference = largestDifference(kept, fresh);
            EXPECT_GE(difference, 0) << "size " << kept.width() << "x" << kept.height()
                                     << ", drawn for " << fresh.width() << "x" << fresh.height();
            EXPECT_LE(difference, 2);
        }
    }
}

TEST(PrerenderedImagesTest, NoRenderingOfAnImageThatIsGone) {
    QStringList expected;
    for (const char* name : image::kAll)
        for (int scale : kPrerenderedScales) expected << prerenderedFileName(name, scale);
    for (const QString& file : kRenderings.entryList(QDir::Files))
        EXPECT_TRUE(expected.contains(file)) << file.toStdString();
}

}  // namespace
}  // namespace ombrel::widgets
