// ombrel_render_images <folder>: writes the PNG renderings of the window's images that builds
// without Qt SVG use (Images.h), each image at each of kPrerenderedScales times its natural
// size, rendered as the SVG build renders its pictures. Run it after changing an SVG drawing:
//
//   build/app/widgets/ombrel_render_images app/widgets/images/png
//
// widgets_tests fails while a rendering in the checkout differs from a fresh one.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>

#include "app/widgets/Images.h"

int main(int argc, char** argv) {
    // Rendering needs no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: ombrel_render_images <folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.exists()) {
        std::fprintf(stderr, "ombrel_render_images: no folder %s\n", argv[1]);
        return 1;
    }
    using namespace ombrel::widgets;
    for (const char* name : image::kAll) {
        const QSize natural = naturalSize(name);
        for (int scale : kPrerenderedScales) {
            const QString file = folder.filePath(prerenderedFileName(name, scale));
            if (!picture(name, natural * scale).toImage().save(file, "PNG")) {
                std::fprintf(stderr, "ombrel_render_images: cannot write %s\n", qPrintable(file));
                return 1;
            }
        }
    }
    return 0;
}
