#include "ui/platform/after_pending_repaints.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <utility>

namespace orvel {
namespace {

const QEvent::Type kAfterRepaintsEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

// Carries the work until its event arrives; it belongs to no one, so that the work may delete
// the context while it runs.
class PostedWork final : public QObject {
public:
    PostedWork(QObject *context, std::function<void()> work) : _context(context), _work(std::move(work)) {}

protected:
    bool event(QEvent *event) override
    {
        if (event->type() != kAfterRepaintsEvent)
            return QObject::event(event);
        deleteLater();
        if (_context)
            std::exchange(_work, nullptr)();
        return true;
    }

private:
    QPointer<QObject> _context;
    std::function<void()> _work;
};

} // namespace

void runAfterPendingRepaints(QObject *context, std::function<void()> work)
{
    QCoreApplication::postEvent(new PostedWork(context, std::move(work)), new QEvent(kAfterRepaintsEvent),
                                Qt::LowEventPriority);
}

} // namespace orvel
