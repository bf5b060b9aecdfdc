#include "services/focus_timer/focus_timer_runtime_orchestrator.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <QTimer>
#include <utility>

namespace orvel {
namespace {

// Runs `action` on `context`'s thread: at once when already there, else queued to its event loop.
template <class Action>
void runOn(QObject *context, Action action)
{
    if (QThread::currentThread() == context->thread())
        action();
    else
        QMetaObject::invokeMethod(context, std::move(action), Qt::QueuedConnection);
}

// What the handle and its timer share. `cancelled` is checked before every tick, so a tick
// already queued when the handle was cancelled on another thread does nothing.
struct TickerState {
    explicit TickerState(std::function<void()> onTick) : onTick(std::move(onTick)) {}

    const std::function<void()> onTick;
    std::mutex mutex;
    bool cancelled = false;
    QTimer *timer = nullptr; // lives in the context's thread once created
};

void tick(const std::shared_ptr<TickerState> &state)
{
    {
        const std::lock_guard lock(state->mutex);
        if (state->cancelled)
            return;
    }
    state->onTick();
}

class EventLoopTicker final : public FocusTimerTickerHandle {
public:
    EventLoopTicker(std::shared_ptr<QObject> context, std::chrono::milliseconds period, std::function<void()> onTick)
        : _context(std::move(context)), _state(std::make_shared<TickerState>(std::move(onTick)))
    {
        runOn(_context.get(), [state = _state, period] {
            const std::lock_guard lock(state->mutex);
            if (state->cancelled)
                return;
            state->timer = new QTimer;
            QObject::connect(state->timer, &QTimer::timeout, [state] { tick(state); });
            state->timer->start(period);
        });
    }
    ~EventLoopTicker() override { cancel(); }

    void cancel() override
    {
        QTimer *timer = nullptr;
        {
            const std::lock_guard lock(_state->mutex);
            if (_state->cancelled)
                return;
            _state->cancelled = true;
            timer = std::exchange(_state->timer, nullptr);
        }
        // A timer is stopped and deleted on its own thread; this may run inside its own tick.
        if (timer)
            runOn(timer, [timer] {
                timer->stop();
                timer->deleteLater();
            });
    }

private:
    std::shared_ptr<QObject> _context;
    std::shared_ptr<TickerState> _state;
};

} // namespace

FocusTimerTickerFactory eventLoopTickerFactory()
{
    // The context object only marks the thread; it is deleted on that thread after the last ticker.
    std::shared_ptr<QObject> context(new QObject, [](QObject *object) { object->deleteLater(); });
    return [context](std::chrono::milliseconds period, std::function<void()> onTick) {
        return std::unique_ptr<FocusTimerTickerHandle>(
            std::make_unique<EventLoopTicker>(context, period, std::move(onTick)));
    };
}

} // namespace orvel
