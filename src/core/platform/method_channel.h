#pragma once

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

namespace orvel {

// A call sent over a method channel: the method's name and its arguments (none when invalid).
struct MethodCall {
    QString method;
    QVariant arguments;
};

// One end of a named channel between the program and a native host, wired in-process. A call
// invoked on one end reaches the handler of the other end later, never within the call, on
// the application's thread (the UI thread). Each end has at most one handler. Both ends may
// be used from any thread.
class MethodChannel {
public:
    using Handler = std::function<void(const MethodCall &)>;

    struct Ends {
        std::shared_ptr<MethodChannel> program;
        std::shared_ptr<MethodChannel> native;
    };
    // The two connected ends of the channel `name`.
    static Ends connect(const QString &name);

    MethodChannel(const MethodChannel &) = delete;
    MethodChannel &operator=(const MethodChannel &) = delete;
    // The other end's calls find nobody listening from then on.
    ~MethodChannel();

    const QString &name() const;
    // Replaces this end's handler; an empty one removes it. A call already on its way is
    // delivered to whichever handler is set when it arrives, or dropped when none is.
    void setMethodCallHandler(Handler handler);
    // Sends the call to the other end; throws StateError when nobody listens there.
    void invokeMethod(const QString &method, const QVariant &arguments = {});

private:
    struct Shared;
    MethodChannel(std::shared_ptr<Shared> shared, int side);

    std::shared_ptr<Shared> _shared;
    int _side;
};

} // namespace orvel
