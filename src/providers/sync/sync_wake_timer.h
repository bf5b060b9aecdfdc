#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>

namespace orvel {

// A one-shot timer the scheduler arms; tests pass one that they fire themselves.
class SyncWakeTimer {
public:
    virtual ~SyncWakeTimer() = default;
    virtual void start(std::chrono::milliseconds delay, std::function<void()> fire) = 0;
    virtual void cancel() = 0;
    virtual bool isActive() const = 0;
};

using SyncWakeTimerFactory = std::function<std::unique_ptr<SyncWakeTimer>()>;

// Over QTimer, on the thread that makes it.
class QtSyncWakeTimer final : public SyncWakeTimer {
public:
    QtSyncWakeTimer()
    {
        _timer.setSingleShot(true);
        QObject::connect(&_timer, &QTimer::timeout, [this] {
            if (const auto fire = _fire)
                fire();
        });
    }
    void start(std::chrono::milliseconds delay, std::function<void()> fire) override
    {
        _fire = std::move(fire);
        _timer.start(delay);
    }
    void cancel() override { _timer.stop(); }
    bool isActive() const override { return _timer.isActive(); }

private:
    QTimer _timer;
    std::function<void()> _fire;
};

inline std::unique_ptr<SyncWakeTimer> makeQtSyncWakeTimer() { return std::make_unique<QtSyncWakeTimer>(); }

} // namespace orvel
