#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <array>

namespace ombrel::widgets {

// Names of the window's images, drawn for this program as SVG and compiled into the
// library (":/images/<name>.svg"). Where Qt SVG is missing (the Windows build), the library
// holds PNG renderings of them instead, made by ombrel_render_images on a build machine that
// has it and kept in images/png/ (README.md).
namespace image {

// Button images and the window icon (24 x 24 view boxes; the window icon 32 x 32).
inline constexpr const char* kWindowIcon = "window-icon";  // a push-button unit
inline constexpr const char* kSearchPorts = "search-ports";
inline constexpr const char* kConnect = "connect";
inline constexpr const char* kDisconnect = "disconnect";
inline constexpr const char* kReadUnit = "read-unit";
inline constexpr const char* kSendUnit = "send-unit";
inline constexpr const char* kLoadFile = "load-file";
inline constexpr const char* kSaveFile = "save-file";
inline constexpr const char* kFirmwareUpdate = "firmware-update";
inline constexpr const char* kCalibrate = "calibrate";
inline constexpr const char* kReadVersion = "read-version";
inline constexpr const char* kOutputTest = "output-test";
inline constexpr const char* kContinuousQuery = "continuous-query";

// Status pictures; each view box has the size the picture is shown at.
inline constexpr const char* kLedRed = "led-red";                // imgL1, 41 x 17
inline constexpr const char* kLedGreen = "led-green";            // imgL2
inline constexpr const char* kLedBlue = "led-blue";              // imgL3
inline constexpr const char* kLedRedOff = "led-red-off";         // imgL1ws: white bar
inline constexpr const char* kLedGreenOff = "led-green-off";     // imgL2ws
inline constexpr const char* kLedBlueOff = "led-blue-off";       // imgL3ws
inline constexpr const char* kInput1 = "input-1";                // imgI1, 25 x 25
inline constexpr const char* kInput2 = "input-2";                // imgI2
inline constexpr const char* kButtonPressed = "button-pressed";  // imgT, 71 x 25
inline constexpr const char* kOutputOn = "output-on";            // imgQ, 41 x 33

inline constexpr std::array kAll = {
    kWindowIcon,      kSearchPorts, kConnect,        kDisconnect,    kReadUnit,    kSendUnit,
    kLoadFile,        kSaveFile,    kFirmwareUpdate, kCalibrate,     kReadVersion, kOutputTest,
    kContinuousQuery, kLedRed,      kLedGreen,       kLedBlue,       kLedRedOff,   kLedGreenOff,
    kLedBlueOff,      kInput1,      kInput2,         kButtonPressed, kOutputOn,
};

}  // namespace image

// The scales of the PNG renderings, each of the natural size: a picture is scaled down from
// the smallest that is at least as large, so it stays sharp up to four device pixels per
// pixel of the window's design.
inline constexpr std::array kPrerenderedScales = {1, 2, 4};

// A PNG rendering's file name: "<name>@<scale>x.png".
inline QString prerenderedFileName(const char* name, int scale) {
    return QStringLiteral("%1@%2x.png").arg(QString::fromUtf8(name)).arg(scale);
}

// The image as an icon for buttons and the window; scales to any size. A name that is not
// in the resource gives a null icon.
QIcon icon(const char* name);

// The image rendered to exactly `size` (stretched, transparent background) for the status
// pictures; devicePixelRatio > 1 renders sharper for high-density screens. A name that is
// not in the resource gives a null pixmap.
QPixmap picture(const char* name, const QSize& size, qreal devicePixelRatio = 1.0);

// The size an image was drawn for (its view box); empty for an unknown name.
QSize naturalSize(const char* name);

}  // namespace ombrel::widgets
