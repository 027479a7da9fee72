#pragma once

#include <QWidget>

namespace ombrel {

// The EEPROM service window: hidden until the keyword shows it; its close box hides it.
// Its texts are English in its definition and never translated.
class TForm2 : public QWidget {
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);
};

}  // namespace ombrel
