#pragma once

#include <QColor>
#include <QPalette>
#include <QSlider>

namespace ombrel::widgets {

// A slider that can also mark a band between two positions over its groove, as a level
// display does for a switching window, and that can sit on a coloured background. The groove
// is not filled up to the handle, so the band stays the only highlighted part.
//
// Tick marks that would come closer than a few pixels are thinned out (every 2nd, 4th, ...)
// instead of merging into a bar. Orientation as QSlider: a vertical bar has its minimum at
// the bottom unless setInvertedAppearance(true).
class TrackBar : public QSlider {
    Q_OBJECT
    Q_PROPERTY(int selStart READ selStart)
    Q_PROPERTY(int selEnd READ selEnd)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor)

public:
    explicit TrackBar(Qt::Orientation orientation, QWidget* parent = nullptr);

    // Band drawn over the groove between the two positions (in either order, clipped to the
    // range). Equal positions show no band, as (0, 0) does.
    void setSelection(int start, int end);
    void clearSelection();  // = setSelection(0, 0)
    int selStart() const { return selStart_; }
    int selEnd() const { return selEnd_; }
    bool hasSelection() const { return selStart_ != selEnd_; }

    // The colour behind groove and handle; an invalid colour gives the parent's background.
    void setBackgroundColor(const QColor& c);
    QColor backgroundColor() const { return background_; }

    // Where the band lies on screen (empty without one); the geometry the painting uses.
    QRect selectionRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int pixelCentreOf(int value) const;

    int selStart_ = 0;
    int selEnd_ = 0;
    QColor background_;
    // The palette the groove is drawn with, made once per palette of the bar: the style
    // caches its drawings under the palette's key, and a palette made afresh at every paint
    // would add a new drawing to that cache each time the level moves.
    QPalette groovePalette_;
    qint64 groovePaletteSource_ = -1;
};

}  // namespace ombrel::widgets
