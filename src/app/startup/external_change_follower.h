#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <memory>

class QWidget;

namespace orvel {

class AppDatabase;
class ExternalCommitProbe;
class ProviderContainer;

// Keeps a window on what other processes commit to its database (a second window and the
// widget entry points share the file): when the window is activated and every `interval`,
// the database is asked off the UI thread whether another process committed, and when one
// did, every view of persisted data loads again, as after a restore. One question at a time:
// a tick that finds one under way leaves the asking to the next.
class ExternalChangeFollower : public QObject {
public:
    static constexpr std::chrono::milliseconds kInterval{2000};

    ExternalChangeFollower(QWidget &window, AppDatabase &database, ProviderContainer &container,
                           std::chrono::milliseconds interval = kInterval);
    ~ExternalChangeFollower() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _check();

    ProviderContainer &_container;
    // Shared with the question on the worker, which may outlast this object.
    std::shared_ptr<ExternalCommitProbe> _probe;
    QTimer _timer;
    bool _asking = false;
};

} // namespace orvel
