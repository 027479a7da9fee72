#pragma once

#include <QBasicTimer>
#include <QPointer>
#include <QWidget>
#include <optional>

class QLineEdit;
class QStyleOptionSpinBox;

namespace ombrel::widgets {

// A pair of arrow buttons that sits beside an edit field and steps an integer position
// within a range, without wrapping round. It keeps the position only; what the edit field
// shows is up to the owner, unless the edit is made the spinner's buddy with ShowPosition.
// It is drawn as the button column of the style's spin box, so that beside a line edit the
// two look like one spin box.
//
// `clicked` comes only from the user: pressing an arrow (as with the platform spinner, the
// step happens on the press, and repeats while the arrow is held) or the Up/Down key in the
// buddy edit; always after the position was stepped. Setting the range or the position
// from code never emits it. The arrows take no keyboard focus.
class UpDown : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int minimum READ minimum)
    Q_PROPERTY(int maximum READ maximum)
    Q_PROPERTY(int position READ position WRITE setPosition NOTIFY positionChanged)

public:
    enum class Button { Next, Prev };  // Next = up arrow (position + 1), Prev = down arrow
    Q_ENUM(Button)

    // What the buddy edit shows.
    enum class BuddyText {
        ShowPosition,  // the position in decimal; a number typed within the range is taken
                       // when the edit is done (Return, focus out) or an arrow is used
        LeaveAlone     // the owner writes the text; the buddy only lends its arrow keys
    };

    explicit UpDown(QWidget* parent = nullptr);

    // A maximum below the minimum is taken as the minimum. The position is clamped into
    // the new range.
    void setRange(int minimum, int maximum);
    int minimum() const { return minimum_; }
    int maximum() const { return maximum_; }

    void setPosition(int position);  // clamps into the range; never emits clicked
    int position() const { return position_; }

    // The edit field beside the spinner. Its Up and Down keys act as clicks on the arrows.
    // nullptr detaches the current buddy.
    void setBuddy(QLineEdit* edit, BuddyText text = BuddyText::ShowPosition);
    QLineEdit* buddy() const;

    // Where an arrow lies in the widget, e.g. to click it in a test.
    QRect arrowRect(Button which) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // Only on a user's click of an arrow, after the position was stepped (clamped at the
    // ends; the signal still comes when the position could not move).
    void clicked(ombrel::widgets::UpDown::Button button);
    // Whenever the position changes, from the user or from code.
    void positionChanged(int position);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    std::optional<Button> arrowAt(const QPoint& point) const;
    void initSpinOption(QStyleOptionSpinBox* option) const;
    void step(Button which);
    void release();
    void showPositionInBuddy();
    void takeTypedBuddyText();

    int minimum_ = 0;
    int maximum_ = 100;
    int position_ = 0;
    std::optional<Button> pressed_;  // the arrow held down by the mouse
    std::optional<Button> hovered_;  // the arrow under the mouse
    bool overPressed_ = false;       // the mouse is still over the arrow it pressed
    QBasicTimer repeat_;
    QPointer<QLineEdit> buddy_;
    BuddyText buddyText_ = BuddyText::ShowPosition;
};

}  // namespace ombrel::widgets
