// The images from their PNG renderings (images/png/), for builds without Qt SVG: a picture is
// scaled down from the smallest rendering at least as large as asked for.
#include <QFile>
#include <QImage>

#include "app/widgets/ImageResource.h"
#include "app/widgets/Images.h"

namespace ombrel::widgets {

namespace {

QString renderingPath(const char* name, int scale) {
    return QStringLiteral(":/images/") + prerenderedFileName(name, scale);
}

bool known(const char* name) {
    return QFile::exists(renderingPath(name, kPrerenderedScales.front()));
}

}  // namespace

QIcon icon(const char* name) {
    ensureImageResource();
    if (!known(name)) return {};
    QIcon result;
    for (int scale : kPrerenderedScales) result.addFile(renderingPath(name, scale));
    return result;
}

QPixmap picture(const char* name, const QSize& size, qreal devicePixelRatio) {
    ensureImageResource();
    if (size.isEmpty() || !known(name)) return {};
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    const QSize pixels = size * ratio;
    QImage source;
    for (int scale : kPrerenderedScales) {
        source.load(renderingPath(name, scale));
        if (source.width() >= pixels.width() && source.height() >= pixels.height()) break;
    }
    if (source.isNull()) return {};
    QImage scaled = source.size() == pixels
                        ? source
                        : source.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPixmap pixmap = QPixmap::fromImage(std::move(scaled));
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

QSize naturalSize(const char* name) {
    ensureImageResource();
    return QImage(renderingPath(name, kPrerenderedScales.front())).size();
}

}  // namespace ombrel::widgets
