#include "app/widgets/CaptionColour.h"

#include <QPalette>
#include <QWidget>

namespace ombrel::widgets {

void setCaptionColour(QWidget* w, const QColor& colour) {
    QPalette p = w->palette();
    // Only the enabled groups: QPalette::setColor(role, colour) would set the disabled
    // group as well and paint a disabled control exactly like an enabled one.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        for (QPalette::ColorRole role :
             {QPalette::ButtonText, QPalette::WindowText, QPalette::Text})
            p.setColor(group, role, colour);
    }
    w->setPalette(p);
}

}  // namespace ombrel::widgets
