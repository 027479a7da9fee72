// The images from their SVG drawings, rendered by Qt SVG at the size asked for.
#include <QFile>
#include <QPainter>
#include <QSvgRenderer>
#include <mutex>

#include "app/widgets/Images.h"

// The resource lives in a static library: without a reference from the code that uses it,
// the linker would drop its object file, and with it every image.
static void registerImageResource() {
    Q_INIT_RESOURCE(images);
}

namespace ombrel::widgets {

namespace {

void ensureResource() {
    static std::once_flag once;
    std::call_once(once, registerImageResource);
}

QString imagePath(const char* name) {
    return QStringLiteral(":/images/%1.svg").arg(QString::fromUtf8(name));
}

}  // namespace

QIcon icon(const char* name) {
    ensureResource();
    const QString path = imagePath(name);
    if (!QFile::exists(path)) return {};
    return QIcon(path);
}

QPixmap picture(const char* name, const QSize& size, qreal devicePixelRatio) {
    ensureResource();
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
    ensureResource();
    if (!QFile::exists(imagePath(name))) return {};
    QSvgRenderer renderer(imagePath(name));
    return renderer.isValid() ? renderer.viewBox().size() : QSize();
}

}  // namespace ombrel::widgets
