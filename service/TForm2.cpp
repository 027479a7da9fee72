/*
 * Builds the EEPROM service window as a fixed-size, top-level window.
 */
#include "TForm2.h"

namespace ombrel {

TForm2::TForm2(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("EEprom"));
    setFixedSize(320, 360);
}

}  // namespace ombrel
