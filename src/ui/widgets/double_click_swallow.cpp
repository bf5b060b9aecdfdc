/*
 * Installs a short-lived filter on the whole application that eats one double-click event, then
 * deletes itself, at the latest when the timer runs out.
 */
#include "ui/widgets/double_click_swallow.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

namespace orvel {
namespace {

class DoubleClickSwallower final : public QObject {
public:
    explicit DoubleClickSwallower(QObject *owner) : QObject(owner)
    {
        qApp->installEventFilter(this);
        QTimer::singleShot(QApplication::doubleClickInterval(), this, &QObject::deleteLater);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::MouseButtonDblClick)
            return false;
        // Deferred, because the filter is still running here; the timer's own deleteLater does no
        // harm.
        deleteLater();
        return true;
    }
};

} // namespace

void swallowFollowingDoubleClick(QObject *owner)
{
    new DoubleClickSwallower(owner);
}

} // namespace orvel
