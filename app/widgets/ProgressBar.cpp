#include "app/widgets/ProgressBar.h"

#include <QStyleOptionProgressBar>
#include <QStylePainter>

namespace ombrel::widgets {

ProgressBar::ProgressBar(QWidget* parent) : QProgressBar(parent) {
    setTextVisible(false);
}

void ProgressBar::setBarColor(const QColor& color) {
    barColor_ = color;
    update();
}

void ProgressBar::paintEvent(QPaintEvent* /*event*/) {
    QStylePainter painter(this);
    QStyleOptionProgressBar option;
    initStyleOption(&option);
    // Drawn as enabled whatever the enabled state (see the class comment).
    option.state |= QStyle::State_Enabled;
    option.palette.setCurrentColorGroup(isActiveWindow() ? QPalette::Active : QPalette::Inactive);
    // The styles paint the bar in the highlight colour (and its text on it in the
    // highlighted-text colour, chosen here to stay readable on the new colour).
    if (barColor_.isValid()) {
        option.palette.setColor(QPalette::Highlight, barColor_);
        option.palette.setColor(QPalette::HighlightedText,
                                barColor_.lightnessF() > 0.6 ? Qt::black : Qt::white);
    }
    painter.drawControl(QStyle::CE_ProgressBar, option);
}

}  // namespace ombrel::widgets
