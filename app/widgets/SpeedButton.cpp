#include "app/widgets/SpeedButton.h"

namespace ombrel::widgets {

SpeedButton::SpeedButton(QWidget* parent) : QToolButton(parent) {
    setCheckable(true);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setIconSize(QSize(24, 24));
}

// QAbstractButton::setChecked emits toggled, never clicked.
void SpeedButton::setDownState(bool down) {
    setChecked(down);
}

}  // namespace ombrel::widgets
