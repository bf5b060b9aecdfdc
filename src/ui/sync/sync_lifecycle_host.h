#pragma once

#include <QWidget>
#include <chrono>
#include <memory>

namespace orvel {

class ProviderContainer;
class SyncLifecycleScheduler;

// Shows its child unchanged and runs automatic sync for the window's container: the scheduler
// over the account controller, the interval preference, the outbox diagnostics, the lifecycle
// and the platform's connectivity, refreshing the views a run touched. Placed only in a run
// with sync switched on.
class SyncLifecycleHost : public QWidget {
public:
    SyncLifecycleHost(const ProviderContainer &container, QWidget *child,
                      std::chrono::milliseconds connectivityTimeout = std::chrono::seconds(2), QWidget *parent = nullptr);
    ~SyncLifecycleHost() override;

private:
    std::shared_ptr<SyncLifecycleScheduler> _scheduler;
};

} // namespace orvel
