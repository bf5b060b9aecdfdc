#include "services/close/windows_close_lifecycle_coordinator.h"

#include "core/errors/errors.h"
#include "core/platform/window_lifecycle_channel.h"

#include <array>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvel {
namespace {

constexpr std::chrono::milliseconds kPreparationLimit = 5s;
// The pauses between checkpoint attempts; one attempt more than there are pauses.
constexpr std::array<std::chrono::milliseconds, 2> kRetryDelays{150ms, 350ms};

const QString kEditorTag = u"windows-close-editor"_s;
const QString kCheckpointTag = u"windows-close-checkpoint"_s;
const QString kReadyTag = u"windows-close-ready"_s;
const QString kCancelTag = u"windows-close-cancel"_s;

} // namespace

WindowsCloseLifecycleCoordinator::WindowsCloseLifecycleCoordinator(WindowsCloseLifecycleActions actions)
    : _actions(std::move(actions))
{
}

template <class... Args>
std::function<void(Args...)>
WindowsCloseLifecycleCoordinator::_once(std::type_identity_t<std::function<void(Args...)>> next) const
{
    auto spent = std::make_shared<bool>(false);
    return [alive = std::weak_ptr(_alive), spent, next = std::move(next)](Args... args) {
        if (*spent || alive.expired())
            return;
        *spent = true;
        next(std::move(args)...);
    };
}

void WindowsCloseLifecycleCoordinator::handleNativeCall(const MethodCall &call)
{
    if (call.method != window_lifecycle::requestClose() || _closing)
        return;
    _closing = true;
    _prepare();
}

void WindowsCloseLifecycleCoordinator::_prepare()
{
    // The answer and the time limit share one callback: whichever comes first decides.
    const auto settle = _once<bool>([this](bool mayClose) {
        if (mayClose)
            _checkpoint(0);
        else
            _cancel();
    });
    _actions.delay(kPreparationLimit, [settle] { settle(false); });
    try {
        _actions.closePreparation(settle);
    } catch (...) {
        _record(kEditorTag, std::current_exception());
        settle(false);
    }
}

void WindowsCloseLifecycleCoordinator::_checkpoint(std::size_t attempt)
{
    const auto settle = _once<std::exception_ptr>([this, attempt](std::exception_ptr failure) {
        if (!failure) {
            _sendCloseReady();
            return;
        }
        _record(kCheckpointTag, failure);
        if (attempt == kRetryDelays.size()) {
            _cancel();
            return;
        }
        _actions.delay(kRetryDelays[attempt], _once<>([this, attempt] { _checkpoint(attempt + 1); }));
    });
    // A checkpoint that hangs must not hold the window: past its limit the attempt has failed,
    // and whatever it answers later is dropped.
    const auto limit = _actions.checkpointTimeLimit;
    _actions.delay(limit, [settle, limit] {
        const QString message = u"The timer checkpoint did not finish within %1 ms."_s.arg(limit.count());
        settle(std::make_exception_ptr(StateError(message)));
    });
    try {
        _actions.checkpoint(settle);
    } catch (...) {
        settle(std::current_exception());
    }
}

void WindowsCloseLifecycleCoordinator::_sendCloseReady()
{
    // Closing stays set: the window is going away, later requests are ignored.
    try {
        _actions.closeReady();
    } catch (...) {
        _record(kReadyTag, std::current_exception());
    }
}

void WindowsCloseLifecycleCoordinator::_cancel()
{
    try {
        _actions.cancel();
    } catch (...) {
        _record(kCancelTag, std::current_exception());
    }
    _closing = false;
}

void WindowsCloseLifecycleCoordinator::_record(const QString &tag, const std::exception_ptr &error) const
{
    // Best effort: a log that cannot be written must not change the answer.
    try {
        _actions.recordDiagnostics(tag, error);
    } catch (...) {
    }
}

} // namespace orvel
