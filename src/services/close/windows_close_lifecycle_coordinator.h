#pragma once

#include "core/platform/method_channel.h"
#include "services/close/close_preparation.h"
#include "services/close/ui_delay.h"

#include <QString>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>

namespace orvel {

// Writes the running timer's progress for the close: calls back once, on the UI thread, with
// null on success or the failure. May throw instead.
using CheckpointAction = std::function<void(std::function<void(std::exception_ptr)>)>;

// How long one checkpoint attempt is awaited before it counts as failed.
inline constexpr std::chrono::milliseconds kCloseCheckpointTimeLimit{2000};

// Everything the close handshake calls; the host binds them to the channel, the editors, the
// focus timer and the diagnostics log.
struct WindowsCloseLifecycleActions {
    // Whether the window may close with everything flushed.
    AsyncAnswer closePreparation{};
    // Sends "cancelClose".
    std::function<void()> cancel{};
    CheckpointAction checkpoint{};
    // Sends "closeReady".
    std::function<void()> closeReady{};
    // Writes a failure to the diagnostics log under its tag.
    std::function<void(const QString &tag, const std::exception_ptr &error)> recordDiagnostics{};
    UiDelay delay = eventLoopDelay;
    std::chrono::milliseconds checkpointTimeLimit = kCloseCheckpointTimeLimit;
};

// The program's side of the primary window's close handshake: on "requestClose" it prepares
// the close (close check and editor flushes, at most 5 s), then checkpoints the focus timer
// (three attempts, 150 ms and 350 ms apart, each awaited at most `checkpointTimeLimit`), and
// answers "closeReady" or "cancelClose". Every handshake ends in one of the two answers.
//
// Single-flight: a "requestClose" while a handshake runs, or after "closeReady" was sent, does
// nothing; after "cancelClose" the next one starts a new handshake. Lives on the UI thread;
// answers that arrive after it is gone are dropped.
class WindowsCloseLifecycleCoordinator {
public:
    explicit WindowsCloseLifecycleCoordinator(WindowsCloseLifecycleActions actions);

    // A call from the window; only "requestClose" does anything. Never throws.
    void handleNativeCall(const MethodCall &call);

private:
    void _prepare();
    void _checkpoint(std::size_t attempt);
    void _sendCloseReady();
    void _cancel();
    void _record(const QString &tag, const std::exception_ptr &error) const;

    // `next` as a callback that runs at most once, and not once the coordinator is gone.
    template <class... Args>
    std::function<void(Args...)> _once(std::type_identity_t<std::function<void(Args...)>> next) const;

    WindowsCloseLifecycleActions _actions;
    bool _closing = false;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace orvel
