#pragma once

#include <QToolButton>

namespace ombrel::widgets {

// A button with an image only that stays down after a click and comes up at the next, as a
// switch for a running mode. The user's click arrives as QAbstractButton::clicked, with the
// state already toggled; setting the state from code is silent.
class SpeedButton : public QToolButton {
    Q_OBJECT

public:
    explicit SpeedButton(QWidget* parent = nullptr);

    bool down() const { return isChecked(); }
    void setDownState(bool down);  // from code: never emits clicked
};

}  // namespace ombrel::widgets
