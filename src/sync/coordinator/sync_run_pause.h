#pragma once

#include <QString>
#include <atomic>
#include <functional>
#include <future>
#include <memory>

namespace orvel {

// A pause of every sync run of one session namespace, from pauseNamespace to release. A run
// already admitted is refused at its next check; `joined` tells when the runs that were in
// progress have left.
class SyncRunPause {
public:
    SyncRunPause(QString sessionNamespace, std::shared_future<void> joined, std::function<void()> onRelease);
    ~SyncRunPause();
    SyncRunPause(const SyncRunPause &) = delete;
    SyncRunPause &operator=(const SyncRunPause &) = delete;

    const QString &sessionNamespace() const { return _namespace; }
    // Ready once every coordinator alive at pause time has once been free of a run.
    const std::shared_future<void> &joined() const { return _joined; }
    bool isJoined() const;
    // Lets new runs start again; runs that took their generation before the pause stay refused.
    // Later calls do nothing.
    void release();
    bool released() const { return _released; }

private:
    QString _namespace;
    std::shared_future<void> _joined;
    std::function<void()> _onRelease;
    std::atomic<bool> _released = false;
};

} // namespace orvel
