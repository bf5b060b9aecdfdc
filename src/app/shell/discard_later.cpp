/*
 * Hides and detaches a widget, then schedules its deletion; null is ignored.
 */
#include "app/shell/discard_later.h"

#include <QWidget>

namespace orvel {

void discardLater(QWidget *widget)
{
    if (!widget)
        return;
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}

} // namespace orvel
