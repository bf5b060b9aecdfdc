/*
 * Asks about outside commits from two triggers, a repeating timer and the window's activation,
 * which both go through _check. The question runs on the worker pool, and its completion callback
 * reopens the gate and reloads the views when something changed.
 */
#include "app/startup/external_change_follower.h"

#include "core/database/handle/external_commit_probe.h"
#include "core/utils/worker_pool.h"
#include "providers/container/provider_container.h"
#include "providers/persisted_data_view_invalidator.h"

#include <QEvent>
#include <QWidget>

namespace orvel {

ExternalChangeFollower::ExternalChangeFollower(QWidget &window, AppDatabase &database, ProviderContainer &container,
                                               std::chrono::milliseconds interval)
    : _container(container), _probe(std::make_shared<ExternalCommitProbe>(database))
{
    window.installEventFilter(this);
    connect(&_timer, &QTimer::timeout, this, [this] { _check(); });
    _timer.start(interval);
    // The version to compare with is taken now, before anything can have changed unseen.
    _check();
}

ExternalChangeFollower::~ExternalChangeFollower() = default;

bool ExternalChangeFollower::eventFilter(QObject *watched, QEvent *event)
{
    // Activation asks at once instead of waiting for the next tick; the event itself is passed on.
    if (event->type() == QEvent::WindowActivate)
        _check();
    return QObject::eventFilter(watched, event);
}

void ExternalChangeFollower::_check()
{
    if (_asking)
        return;
    _asking = true;
    // The answer lives on the heap because the worker writes it after this function may have
    // returned.
    auto changed = std::make_shared<bool>(false);
    // The job captures the probe and the flag but not this object.
    _container.workers().run([probe = _probe, changed] { *changed = probe->changedSinceLastLook(); },
                             [this, changed](std::exception_ptr error) {
                                 // Cleared before the error is looked at, otherwise one failed
                                 // question would block all later ones.
                                 _asking = false;
                                 // A database that cannot be asked now is asked again at the next tick.
                                 if (!error && *changed)
                                     invalidatePersistedDataViews(_container.ref());
                             },
                             this);
}

} // namespace orvel
