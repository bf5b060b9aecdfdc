/*
 * Hands a blocking coordinator run to a worker and posts its progress to the application's thread.
 * The work closure puts the result in a shared slot, which the completion closure reads together
 * with any failure.
 */
#include "sync/coordinator/background_sync_run.h"

#include "core/utils/worker_pool.h"
#include "sync/coordinator/authenticated_sync_coordinator.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

namespace orvel {

void startBackgroundSyncRun(WorkerPool &workers, AuthenticatedSyncCoordinator &coordinator, QObject *context,
                            BackgroundSyncRunCallbacks callbacks)
{
    // Stays empty when syncOnce throws, and is shared because both closures outlive this call.
    auto result = std::make_shared<std::optional<SyncRunResult>>();
    const QPointer<QObject> receiver(context);
    // A null context and a destroyed one both leave `receiver` null. This flag tells them apart:
    // without a context progress is still delivered, with one only while it lives.
    const bool guarded = context != nullptr;
    auto progress = callbacks.progress;
    workers.run(
        [&coordinator, result, receiver, guarded, progress] {
            *result = coordinator.syncOnce([receiver, guarded, progress](const SyncRunProgress &stage) {
                QObject *const application = QCoreApplication::instance();
                if (!progress || !application)
                    return;
                // Read back on the application's thread, where the receiver lives and dies.
                QMetaObject::invokeMethod(
                    application, [receiver, guarded, progress, stage] {
                        if (!guarded || receiver)
                            progress(stage);
                    },
                    Qt::QueuedConnection);
            });
        },
        [result, done = std::move(callbacks.done)](std::exception_ptr failure) {
            if (done)
                done(failure ? std::nullopt : *result, failure);
        },
        context);
}

} // namespace orvel
