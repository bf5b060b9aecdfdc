#pragma once

#include "core/platform/method_channel.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <memory>

namespace orvel {

// The window's end of "orvel/window_lifecycle" for one top-level widget. A close of the
// window (title bar, keyboard, close()) is held back and sent as "requestClose"; "closeReady"
// closes it, "cancelClose" leaves it open, "activatePrimary" brings it to the front. While
// nobody listens on the program's end, the window closes as it always would, so it can never
// be left unclosable. Lives as long as the window unless destroyed before it.
class WindowLifecycleNativeHost : public QObject {
public:
    WindowLifecycleNativeHost(std::shared_ptr<MethodChannel> channel, QWidget *window);
    ~WindowLifecycleNativeHost() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _handle(const MethodCall &call);

    std::shared_ptr<MethodChannel> _channel;
    QPointer<QWidget> _window;
    bool _closeApproved = false;
};

} // namespace orvel
