#include "app/widgets/TrackBar.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>
#include <algorithm>

namespace ombrel::widgets {

namespace {

// Closest distance between two drawn tick marks, in device-independent pixels.
constexpr int kMinTickSpacing = 4;

}  // namespace

TrackBar::TrackBar(Qt::Orientation orientation, QWidget* parent) : QSlider(orientation, parent) {}

void TrackBar::setSelection(int start, int end) {
    if (start == selStart_ && end == selEnd_) return;
    selStart_ = start;
    selEnd_ = end;
    update();
}

void TrackBar::clearSelection() {
    setSelection(0, 0);
}

void TrackBar::setBackgroundColor(const QColor& c) {
    background_ = c;
    update();
}

int TrackBar::pixelCentreOf(int value) const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.sliderPosition = value;
    option.sliderValue = value;
    const QRect handle =
        style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    return orientation() == Qt::Horizontal ? handle.center().x() : handle.center().y();
}

QRect TrackBar::selectionRect() const {
    if (!hasSelection()) return {};
    const int low = std::clamp(std::min(selStart_, selEnd_), minimum(), maximum());
    const int high = std::clamp(std::max(selStart_, selEnd_), minimum(), maximum());
    if (low == high) return {};
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect groove =
        style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    // The visible channel lies a pixel inside the groove's rectangle (as the styles draw it);
    // the band covers exactly that.
    const QRect channel = groove.adjusted(1, 1, -2, -2);
    const int a = pixelCentreOf(low);
    const int b = pixelCentreOf(high);
    if (orientation() == Qt::Horizontal)
        return QRect(QPoint(std::min(a, b), channel.top()),
                     QPoint(std::max(a, b), channel.bottom()));
    return QRect(QPoint(channel.left(), std::min(a, b)), QPoint(channel.right(), std::max(a, b)));
}

void TrackBar::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    if (background_.isValid()) painter.fillRect(rect(), background_);

    QStyleOptionSlider option;
    initStyleOption(&option);

    if (option.tickPosition != QSlider::NoTicks && maximum() > minimum()) {
        const int span = std::abs(pixelCentreOf(maximum()) - pixelCentreOf(minimum()));
        qint64 interval = option.tickInterval > 0 ? option.tickInterval : pageStep();
        interval = std::max<qint64>(interval, 1);
        const qint64 range = qint64(maximum()) - minimum();
        while (interval < range && span * interval < kMinTickSpacing * range) interval *= 2;
        option.tickInterval = static_cast<int>(std::min<qint64>(interval, range));
    }

    // The groove without the style's fill from the minimum up to the handle: the styles draw
    // that in the highlight colour, which here belongs to the band alone. The groove is drawn
    // as if the handle stood at the minimum (no room for a fill) and with a clear highlight.
    // (Fusion also takes the tick colour from the highlight in that pass, so the ticks get a
    // pass of their own.)
    QStyleOptionSlider groove = option;
    groove.subControls = QStyle::SC_SliderGroove;
    groove.activeSubControls = QStyle::SC_None;
    groove.sliderPosition = minimum();
    groove.sliderValue = minimum();
    if (option.palette.cacheKey() != groovePaletteSource_) {
        groovePaletteSource_ = option.palette.cacheKey();
        groovePalette_ = option.palette;
        groovePalette_.setColor(QPalette::Highlight, Qt::transparent);
    }
    groove.palette = groovePalette_;
    style()->drawComplexControl(QStyle::CC_Slider, &groove, &painter, this);
    if (option.tickPosition != QSlider::NoTicks) {
        QStyleOptionSlider ticks = option;
        ticks.subControls = QStyle::SC_SliderTickmarks;
        ticks.activeSubControls = QStyle::SC_None;
        style()->drawComplexControl(QStyle::CC_Slider, &ticks, &painter, this);
    }

    const QRect band = selectionRect();
    if (!band.isEmpty()) {
        // The band is information even on a display-only (disabled) bar: keep its colour.
        const QColor fill = palette().color(QPalette::Active, QPalette::Highlight);
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(fill.darker(130), 1));
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(band).adjusted(0.5, 0.5, -0.5, -0.5), 1.5, 1.5);
        painter.restore();
    }

    option.subControls = QStyle::SC_SliderHandle;
    style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);
}

}  // namespace ombrel::widgets
