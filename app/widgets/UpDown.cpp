#include "app/widgets/UpDown.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QStyleOptionSpinBox>
#include <algorithm>

namespace ombrel::widgets {

namespace {

// Width of the spin box that is painted with only its button column showing: the edit
// part lies left of the widget, out of sight.
constexpr int kHiddenEditWidth = 64;

}  // namespace

UpDown::UpDown(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
}

void UpDown::setRange(int minimum, int maximum) {
    minimum_ = minimum;
    maximum_ = std::max(minimum, maximum);
    setPosition(position_);
}

void UpDown::setPosition(int position) {
    const int clamped = std::clamp(position, minimum_, maximum_);
    const bool changed = clamped != position_;
    position_ = clamped;
    showPositionInBuddy();
    if (changed) emit positionChanged(position_);
}

void UpDown::setBuddy(QLineEdit* edit, BuddyText text) {
    if (buddy_) {
        buddy_->removeEventFilter(this);
        disconnect(buddy_, nullptr, this, nullptr);
    }
    buddy_ = edit;
    buddyText_ = text;
    if (!buddy_) return;
    buddy_->installEventFilter(this);
    if (buddyText_ == BuddyText::ShowPosition) {
        connect(buddy_, &QLineEdit::editingFinished, this, &UpDown::takeTypedBuddyText);
        showPositionInBuddy();
    }
}

QLineEdit* UpDown::buddy() const {
    return buddy_;
}

QRect UpDown::arrowRect(Button which) const {
    const int upperHeight = (height() + 1) / 2;
    return which == Button::Next ? QRect(0, 0, width(), upperHeight)
                                 : QRect(0, upperHeight, width(), height() - upperHeight);
}

std::optional<UpDown::Button> UpDown::arrowAt(const QPoint& point) const {
    if (arrowRect(Button::Next).contains(point)) return Button::Next;
    if (arrowRect(Button::Prev).contains(point)) return Button::Prev;
    return std::nullopt;
}

QSize UpDown::sizeHint() const {
    // As high as a line edit in the same font, so that it lines up with the edit it belongs
    // to; as wide as the style's spin box buttons plus the line that parts them from the edit.
    const int lineHeight = fontMetrics().height();
    // A line edit keeps room for text 14 pixels high even in a smaller font (Windows' dialog
    // font is one), and one pixel above and below it.
    const int textHeight = std::max(lineHeight, 14) + 2;
    QStyleOptionFrame frame;
    frame.initFrom(this);
    frame.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, this);
    const int height =
        style()
            ->sizeFromContents(QStyle::CT_LineEdit, &frame, QSize(lineHeight, textHeight), this)
            .height();
    QStyleOptionSpinBox spin;
    spin.initFrom(this);
    spin.frame = true;
    spin.rect = QRect(0, 0, 4 * kHiddenEditWidth, height);
    const QRect up = style()->subControlRect(QStyle::CC_SpinBox, &spin, QStyle::SC_SpinBoxUp, this);
    const int width = up.isValid() ? spin.rect.right() - up.left() + 2 : lineHeight + 2;
    return {std::clamp(width, 12, 4 * lineHeight), height};
}

QSize UpDown::minimumSizeHint() const {
    return {12, 16};
}

bool UpDown::eventFilter(QObject* watched, QEvent* event) {
    // The event type first: while the edit is being destroyed its events still pass here,
    // and it is no QLineEdit any more by then.
    if (event->type() == QEvent::KeyPress && watched == buddy_ && isEnabled()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
            if (key->key() == Qt::Key_Up) {
                step(Button::Next);
                return true;
            }
            if (key->key() == Qt::Key_Down) {
                step(Button::Prev);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void UpDown::initSpinOption(QStyleOptionSpinBox* option) const {
    option->initFrom(this);
    option->state &= ~QStyle::State_HasFocus;
    option->frame = true;
    option->buttonSymbols = QAbstractSpinBox::UpDownArrows;
    // The arrows stay usable at the ends of the range: a click there still counts.
    option->stepEnabled = isEnabled()
                              ? QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled
                              : QAbstractSpinBox::StepNone;
    option->subControls = QStyle::SC_SpinBoxFrame | QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
    option->rect = QRect(-kHiddenEditWidth, 0, width() + kHiddenEditWidth, height());
    const std::optional<Button> active = pressed_ ? pressed_ : hovered_;
    option->activeSubControls = QStyle::SC_None;
    if (active)
        option->activeSubControls =
            *active == Button::Next ? QStyle::SC_SpinBoxUp : QStyle::SC_SpinBoxDown;
    if (pressed_ && overPressed_)
        option->state |= QStyle::State_Sunken;
    else
        option->state &= ~QStyle::State_Sunken;
}

void UpDown::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    QStyleOptionSpinBox option;
    initSpinOption(&option);
    style()->drawComplexControl(QStyle::CC_SpinBox, &option, &painter, this);
}

void UpDown::mousePressEvent(QMouseEvent* event) {
    const std::optional<Button> which = arrowAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || !which || pressed_) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    pressed_ = which;
    overPressed_ = true;
    update();
    repeat_.start(style()->styleHint(QStyle::SH_SpinBox_ClickAutoRepeatThreshold, nullptr, this),
                  this);
    step(*which);
}

void UpDown::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && pressed_) {
        event->accept();
        release();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void UpDown::mouseMoveEvent(QMouseEvent* event) {
    const std::optional<Button> over = arrowAt(event->position().toPoint());
    const bool overPressed = pressed_ && over == pressed_;
    if (over != hovered_ || overPressed != overPressed_) {
        hovered_ = over;
        overPressed_ = overPressed;
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void UpDown::leaveEvent(QEvent* event) {
    hovered_.reset();
    overPressed_ = false;
    update();
    QWidget::leaveEvent(event);
}

void UpDown::timerEvent(QTimerEvent* event) {
    if (event->timerId() != repeat_.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    // Keep stepping while the arrow is held and the mouse is over it, as a held spin button
    // does; moving off pauses, moving back resumes.
    // A handler that opened a dialog may have taken the release away from us.
    if (!(QGuiApplication::mouseButtons() & Qt::LeftButton)) {
        release();
        return;
    }
    repeat_.start(style()->styleHint(QStyle::SH_SpinBox_ClickAutoRepeatRate, nullptr, this), this);
    if (pressed_ && overPressed_) step(*pressed_);
}

void UpDown::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange && !isEnabled()) release();
    QWidget::changeEvent(event);
}

void UpDown::release() {
    repeat_.stop();
    pressed_.reset();
    overPressed_ = false;
    update();
}

void UpDown::step(Button which) {
    // An arrow steps from a number the user typed and has not confirmed yet, as the platform
    // spinner reads its buddy before it steps.
    if (buddy_ && buddyText_ == BuddyText::ShowPosition && buddy_->isModified())
        takeTypedBuddyText();
    // Stepping beyond an end leaves the position where it is; the click still counts.
    if (which == Button::Next && position_ < maximum_)
        setPosition(position_ + 1);
    else if (which == Button::Prev && position_ > minimum_)
        setPosition(position_ - 1);
    else
        showPositionInBuddy();
    emit clicked(which);
}

void UpDown::showPositionInBuddy() {
    if (!buddy_ || buddyText_ != BuddyText::ShowPosition) return;
    const QString text = QString::number(position_);
    if (buddy_->text() != text) buddy_->setText(text);
}

void UpDown::takeTypedBuddyText() {
    if (!buddy_ || buddyText_ != BuddyText::ShowPosition) return;
    bool ok = false;
    const int typed = buddy_->text().trimmed().toInt(&ok);
    // Only a number within the range is taken; anything else gives way to the position.
    if (ok && typed >= minimum_ && typed <= maximum_)
        setPosition(typed);
    else
        showPositionInBuddy();
    buddy_->setModified(false);
}

}  // namespace ombrel::widgets
