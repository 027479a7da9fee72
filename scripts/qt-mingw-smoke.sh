#!/usr/bin/env bash
# Checks the MinGW Qt kit of scripts/qt-mingw-kit.sh the way the window will use it: a small
# Qt Widgets test program, built with the project's MinGW toolchain file (loaded through the
# kit's Qt toolchain file) into build-qt-smoke/ (or $BUILD_DIR), runs under Wine on the
# offscreen platform and has to pass. The kit is built first if it is not there yet, unless
# its folder is given as the first argument.
set -euo pipefail
cd "$(dirname "$0")/.."
repo="$PWD"
kit="${1:-$(scripts/qt-mingw-kit.sh | tail -1)}"
[ -f "$kit/lib/cmake/Qt6/qt.toolchain.cmake" ] || {
  echo "$kit is no Qt kit" >&2
  exit 1
}
build="${BUILD_DIR:-build-qt-smoke}"
mkdir -p "$build/src"
build="$(cd "$build" && pwd)"

cat >"$build/src/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.16)
project(qt_kit_smoke LANGUAGES CXX)
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_AUTOMOC ON)
find_package(Qt6 REQUIRED COMPONENTS Widgets Test)
add_executable(kit_smoke kit_smoke.cpp)
target_link_libraries(kit_smoke PRIVATE Qt6::Widgets Qt6::Test)
# The window builds with warnings as errors; Qt's headers from the kit must allow that.
target_compile_options(kit_smoke PRIVATE -Wall -Wextra -Werror)
EOF

cat >"$build/src/kit_smoke.cpp" <<'EOF'
#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QStyleFactory>
#include <QTest>

// What the window relies on: the offscreen platform for headless tests, the Windows style
// from the kit's plugins, keyboard input with non-ASCII text, and real fonts (without any,
// Qt draws every character as the same box).
class KitSmoke : public QObject {
  Q_OBJECT

private slots:
  void runsOnTheOffscreenPlatform() {
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("offscreen"));
  }

  void findsTheWindowsStylePlugin() {
    QVERIFY2(QStyleFactory::keys().contains(QStringLiteral("windowsvista"), Qt::CaseInsensitive),
             qPrintable(QStyleFactory::keys().join(u',')));
  }

  void typesIntoALineEdit() {
    QLineEdit edit;
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    QTest::keyClicks(&edit, "Gr");
    QTest::sendKeyEvent(QTest::Click, &edit, Qt::Key_Udiaeresis, QStringLiteral("ü"), {});
    QTest::sendKeyEvent(QTest::Click, &edit, Qt::Key_ssharp, QStringLiteral("ß"), {});
    QTest::keyClick(&edit, 'e');
    QCOMPARE(edit.text(), QStringLiteral("Grüße"));
  }

  void findsFonts() {
    QVERIFY(!QFontDatabase::families().isEmpty());
    const QFontMetrics metrics(QApplication::font());
    QVERIFY(metrics.horizontalAdvance(QStringLiteral("iiii")) <
            metrics.horizontalAdvance(QStringLiteral("MMMM")));
  }

  void drawsText() {
    QImage image(120, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("Ombrel"));
    painter.end();
    int inked = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        inked += image.pixel(x, y) != qRgb(255, 255, 255);
    QVERIFY2(inked > 20, qPrintable(QString::number(inked)));
  }
};

QTEST_MAIN(KitSmoke)
#include "kit_smoke.moc"
EOF

cmake -S "$build/src" -B "$build/out" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$kit/lib/cmake/Qt6/qt.toolchain.cmake" \
  -DQT_CHAINLOAD_TOOLCHAIN_FILE="$repo/cmake/mingw-w64.cmake" >/dev/null
nice -n 10 cmake --build "$build/out" --parallel "${JOBS:-2}" >&2

# Wine as scripts/test-windows.sh runs it, in a prefix of this build's own.
export WINEPREFIX="$build/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
wine="$(sed -n 's/^OMBREL_WINE:FILEPATH=//p' "$build/out/CMakeCache.txt")"
[ -n "$wine" ] || {
  echo "no wine64 found (Debian package wine64)" >&2
  exit 1
}
[ -f "$WINEPREFIX/system.reg" ] || "$wine" wineboot --init
# Qt's and MinGW's DLLs from the kit. Wine hands QT_* variables to no Windows program but
# passes WINEQT_X on as QT_X: the offscreen platform, with the host's fonts (on Windows it
# reads font files from a folder, by default the kit's lib/fonts, which Qt does not ship),
# and the test log on stdout (without a console window Qt sends it to the debugger instead).
fonts=/usr/share/fonts/truetype/dejavu
[ -d "$fonts" ] || {
  echo "no fonts in $fonts (Debian package fonts-dejavu-core)" >&2
  exit 1
}
export WINEPATH="Z:${kit//\//\\}\\bin"
export WINEQT_QPA_PLATFORM=offscreen
export WINEQT_QPA_FONTDIR="Z:${fonts//\//\\}"
export WINEQT_FORCE_STDERR_LOGGING=1
status=0
output="$("$wine" "$build/out/kit_smoke.exe" 2>&1)" || status=$?
echo "$output"
if [ "$status" -ne 0 ] || ! grep -q "^Totals: 7 passed, 0 failed, 0 skipped" <<<"$output"; then
  echo "qt-mingw-smoke: the test program failed under Wine (exit $status)" >&2
  exit 1
fi
echo "qt-mingw-smoke: passed"
