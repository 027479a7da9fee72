#pragma once

#include <QColor>

class QWidget;

namespace ombrel::widgets {

// Gives a control's caption (button text, label text, edit text) its own colour while the
// control is enabled. A disabled control keeps the style's greyed caption, so a coloured
// button still shows at a glance that it cannot be clicked.
void setCaptionColour(QWidget* w, const QColor& colour);

}  // namespace ombrel::widgets
