#include "app/close/window_lifecycle_native_host.h"

#include "core/errors/errors.h"
#include "core/platform/window_lifecycle_channel.h"

#include <QEvent>

namespace orvel {

WindowLifecycleNativeHost::WindowLifecycleNativeHost(std::shared_ptr<MethodChannel> channel, QWidget *window)
    : QObject(window), _channel(std::move(channel)), _window(window)
{
    _channel->setMethodCallHandler([this](const MethodCall &call) { _handle(call); });
    window->installEventFilter(this);
}

WindowLifecycleNativeHost::~WindowLifecycleNativeHost() { _channel->setMethodCallHandler({}); }

bool WindowLifecycleNativeHost::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != _window || event->type() != QEvent::Close || _closeApproved)
        return QObject::eventFilter(watched, event);
    try {
        _channel->invokeMethod(window_lifecycle::requestClose());
    } catch (const StateError &) {
        return QObject::eventFilter(watched, event);
    }
    event->ignore();
    return true;
}

void WindowLifecycleNativeHost::_handle(const MethodCall &call)
{
    if (!_window)
        return;
    if (call.method == window_lifecycle::closeReady()) {
        _closeApproved = true;
        // Someone else may still keep the window open; then the next close asks again. A
        // window that was closed may be deleted, and this object with it.
        if (!_window->close())
            _closeApproved = false;
    } else if (call.method == window_lifecycle::activatePrimary()) {
        _window->raise();
        _window->activateWindow();
    }
    // "cancelClose": the close was held back already, so the window simply stays open.
}

} // namespace orvel
