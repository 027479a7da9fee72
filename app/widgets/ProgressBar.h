#pragma once

#include <QColor>
#include <QProgressBar>

namespace ombrel::widgets {

// A progress bar whose bar colour can be set, e.g. red while a risky run is going on.
// Like the platform's progress bar it shows no percentage text (setTextVisible(true) brings
// it back) and it keeps its colours when disabled: it takes no input, so disabling it only
// keeps it out of the focus chain.
class ProgressBar : public QProgressBar {
    Q_OBJECT
    Q_PROPERTY(QColor barColor READ barColor WRITE setBarColor)

public:
    explicit ProgressBar(QWidget* parent = nullptr);

    void setBarColor(const QColor& color);  // invalid QColor = the style's default
    QColor barColor() const { return barColor_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor barColor_;
};

}  // namespace ombrel::widgets
