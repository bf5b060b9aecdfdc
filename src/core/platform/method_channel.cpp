#include "core/platform/method_channel.h"

#include "core/errors/errors.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <mutex>

using namespace Qt::StringLiterals;

namespace orvel {

struct MethodChannel::Shared {
    explicit Shared(QString name) : name(std::move(name)) {}

    const QString name;
    std::mutex mutex;
    Handler handlers[2];
};

MethodChannel::Ends MethodChannel::connect(const QString &name)
{
    const auto shared = std::make_shared<Shared>(name);
    return {std::shared_ptr<MethodChannel>(new MethodChannel(shared, 0)),
            std::shared_ptr<MethodChannel>(new MethodChannel(shared, 1))};
}

MethodChannel::MethodChannel(std::shared_ptr<Shared> shared, int side) : _shared(std::move(shared)), _side(side) {}

MethodChannel::~MethodChannel() { setMethodCallHandler({}); }

const QString &MethodChannel::name() const { return _shared->name; }

void MethodChannel::setMethodCallHandler(Handler handler)
{
    const std::lock_guard lock(_shared->mutex);
    _shared->handlers[_side] = std::move(handler);
}

void MethodChannel::invokeMethod(const QString &method, const QVariant &arguments)
{
    const int receiver = 1 - _side;
    {
        const std::lock_guard lock(_shared->mutex);
        if (!_shared->handlers[receiver])
            throw StateError(u"No handler listens for \""_s + method + u"\" on the channel \""_s + _shared->name
                             + u"\"."_s);
    }
    QObject *const uiThread = QCoreApplication::instance();
    if (!uiThread)
        throw StateError(u"The channel \""_s + _shared->name + u"\" needs a running application."_s);
    // A call still queued when both ends are gone is dropped.
    QMetaObject::invokeMethod(
        uiThread,
        [weak = std::weak_ptr(_shared), receiver, call = MethodCall{method, arguments}] {
            const auto shared = weak.lock();
            if (!shared)
                return;
            Handler handler;
            {
                const std::lock_guard lock(shared->mutex);
                handler = shared->handlers[receiver];
            }
            if (handler)
                handler(call);
        },
        Qt::QueuedConnection);
}

} // namespace orvel
