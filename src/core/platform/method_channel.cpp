/*
 * Joins two channel ends through one shared state, which holds the name, a mutex and a handler
 * slot for each side. A call checks that the opposite slot is filled and is then queued to the
 * application object's thread, where the handler is looked up again and run. An answer, if wanted,
 * is queued to that same thread for the caller's callback.
 */
#include "core/platform/method_channel.h"

#include "core/errors/errors.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <mutex>
#include <utility>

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

// Empties only this side's slot; the other end keeps the shared state alive.
MethodChannel::~MethodChannel() { setMethodCallHandler({}); }

const QString &MethodChannel::name() const { return _shared->name; }

void MethodChannel::setMethodCallHandler(Handler handler)
{
    const std::lock_guard lock(_shared->mutex);
    _shared->handlers[_side] = std::move(handler);
}

void MethodChannel::invokeMethod(const QString &method, const Json &arguments)
{
    invokeMethod(method, arguments, {});
}

void MethodChannel::invokeMethod(const QString &method, const Json &arguments, MethodReply onResult)
{
    // The sides are 0 and 1, so side 0 sends to slot 1 and side 1 to slot 0.
    const int receiver = 1 - _side;
    {
        // This check only refuses a call early. The lock is released before queueing, so the
        // handler may still change or vanish before delivery.
        const std::lock_guard lock(_shared->mutex);
        if (!_shared->handlers[receiver])
            throw StateError(u"No handler listens for \""_s + method + u"\" on the channel \""_s + _shared->name
                             + u"\"."_s);
    }
    QObject *const uiThread = QCoreApplication::instance();
    if (!uiThread)
        throw StateError(u"The channel \""_s + _shared->name + u"\" needs a running application."_s);
    MethodReply reply;
    if (onResult) {
        // The answer travels back through the event loop too, so the caller never hears of
        // it within its own call; a second answer is a fault of the receiver and is dropped.
        reply = [uiThread, onResult = std::move(onResult), answered = std::make_shared<bool>(false)](
                    const MethodResult &result) {
            // The first answer finds false and goes on; later ones find true. The flag sits behind
            // a shared pointer because copies of the reply must share it.
            if (std::exchange(*answered, true))
                return;
            QMetaObject::invokeMethod(uiThread, [onResult, result] { onResult(result); }, Qt::QueuedConnection);
        };
    }
    // A call still queued when both ends are gone is dropped.
    QMetaObject::invokeMethod(
        uiThread,
        [weak = std::weak_ptr(_shared), receiver, call = MethodCall{method, arguments, std::move(reply)}] {
            const auto shared = weak.lock();
            if (!shared)
                return;
            // The handler is copied under the lock but run outside it: the mutex is not recursive,
            // so a handler that called back into the channel would otherwise deadlock.
            Handler handler;
            {
                const std::lock_guard lock(shared->mutex);
                handler = shared->handlers[receiver];
            }
            if (handler)
                handler(call);
            else if (call.reply)
                call.reply(MethodResult::notImplemented(u"No handler listens for \""_s + call.method + u"\"."_s));
        },
        Qt::QueuedConnection);
}

} // namespace orvel
