#pragma once

#include "core/utils/json.h"

#include <QString>
#include <functional>
#include <memory>

namespace orvel {

// How the receiving end settled a call: with a value, with an error (a code and the error's
// text), or by not knowing the method.
struct MethodResult {
    enum class Kind { success, error, notImplemented };

    Kind kind = Kind::success;
    Json value{};
    QString code{};
    QString message{};

    static MethodResult success(Json value) { return {Kind::success, std::move(value)}; }
    static MethodResult error(QString code, QString message) { return {Kind::error, {}, std::move(code), std::move(message)}; }
    static MethodResult notImplemented(QString message) { return {Kind::notImplemented, {}, {}, std::move(message)}; }

    bool operator==(const MethodResult &) const = default;
};

// The caller's callback for the answer to its call.
using MethodReply = std::function<void(const MethodResult &)>;

// A call sent over a method channel: the method's name, its arguments in the standard codec's
// values (null, booleans, 64-bit integers kept apart from doubles, text, lists, maps that keep
// their key order) and, when the caller waits for an answer, the way back to it.
struct MethodCall {
    QString method;
    Json arguments{};
    // Answers the caller, once; the answer reaches it later, on the UI thread. Empty when the
    // caller does not wait.
    MethodReply reply{};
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
    // delivered to whichever handler is set when it arrives, or dropped when none is (a caller
    // that waits is answered as not implemented).
    void setMethodCallHandler(Handler handler);
    // Sends the call to the other end; throws StateError when nobody listens there.
    void invokeMethod(const QString &method, const Json &arguments = {});
    // The same, and `onResult` gets the other end's answer (later, on the UI thread).
    void invokeMethod(const QString &method, const Json &arguments, MethodReply onResult);

private:
    struct Shared;
    MethodChannel(std::shared_ptr<Shared> shared, int side);

    std::shared_ptr<Shared> _shared;
    int _side;
};

} // namespace orvel
