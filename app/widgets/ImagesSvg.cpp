// The images from their SVG drawings, rendered by Qt SVG at the size asked for.
#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

#include "app/widgets/ImageResource.h"
#include "app/widgets/Images.h"

namespace ombrel::widgets {

namespace {

QString imagePath(const char* name) {
    return QStringLiteral(":/images/%1.svg").arg(QString::fromUtf8(name));
}

}  // namespace

QIcon icon(const char* name) {
    ensureImageResource();
    const QString path = imagePath(name);
    if (!QFile::exists(path)) return {};
    return QIcon(path);
}

QPixmap picture(const char* name, const QSize& size, qreal devicePixelRatio) {
    ensureImageResource();
    if (size.isEmpty() || !QFile::exists(imagePath(name))) return {};
    QSvgRenderer renderer(imagePath(name));
    if (!renderer.isValid()) return {};
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    QPixmap pixmap(size * ratio);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        renderer.setAspectRatioMode(Qt::IgnoreAspectRatio);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixmap.size())));
    }
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

QSize naturalSize(const char* name) {
    ensureImageResource();
    if (!QFile::exists(imagePath(name))) return {};
    QSvgRenderer renderer(imagePath(name));
    return renderer.isValid() ? renderer.viewBox().size() : QSize();
}

}  // namespace ombrel::widgets
