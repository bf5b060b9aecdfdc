#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace orvel::testing {

// Delivers the UI thread's events until `done` holds or `milliseconds` of real time have
// passed; whether it holds. For answers that other threads post.
template <class Done>
bool processEventsUntil(Done done, int milliseconds = 2000)
{
    const QDeadlineTimer deadline(milliseconds);
    for (;;) {
        QCoreApplication::processEvents();
        if (done())
            return true;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(1);
    }
}

} // namespace orvel::testing
