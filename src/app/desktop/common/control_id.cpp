/*
 * The identifier is a dynamic property, so a widget without one yields an invalid QVariant and is
 * passed over instead of being read as 0.
 */
#include "app/desktop/common/control_id.h"

#include <QVariant>
#include <QWidget>

namespace zimra {

void SetControlId(QWidget* control, int controlId) { control->setProperty(kControlIdProperty, controlId); }

QWidget* FindControl(QWidget* window, int controlId) {
    for (QWidget* child : window->findChildren<QWidget*>()) {
        QVariant v = child->property(kControlIdProperty);
        if (v.isValid() && v.toInt() == controlId) return child;
    }
    return nullptr;
}

}  // namespace zimra
