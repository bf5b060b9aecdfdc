#include "services/close/off_ui_thread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <thread>

namespace orvel {

void runOffUiThread(std::function<void()> job, std::function<void(std::exception_ptr)> done)
{
    std::thread([job = std::move(job), done = std::move(done)]() mutable {
        std::exception_ptr failure;
        try {
            job();
        } catch (...) {
            failure = std::current_exception();
        }
        // The application object lives on the UI thread; once it is gone nobody waits any more.
        if (QObject *const application = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                application, [done = std::move(done), failure] { done(failure); }, Qt::QueuedConnection);
    }).detach();
}

} // namespace orvel
