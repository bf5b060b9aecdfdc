/*
 * Splits a microsecond count into clock text by integer division, so a started second is dropped,
 * not rounded.
 */
#include "app/shell/timer_duration_text.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

QString twoDigits(qint64 value) { return QString::number(value).rightJustified(2, u'0'); }

} // namespace

QString formatTimerDuration(std::chrono::microseconds duration)
{
    const qint64 microseconds = duration.count();
    const qint64 hours = microseconds / 3'600'000'000;
    // Counts minutes across hours: 3,909 s gives 1 hour and 65 whole minutes, hence 5 minutes and
    // 9 seconds, "1:05:09".
    const qint64 wholeMinutes = microseconds / 60'000'000;
    const qint64 minutes = wholeMinutes - hours * 60;
    const qint64 seconds = microseconds / 1'000'000 - wholeMinutes * 60;
    const QString minutesAndSeconds = twoDigits(minutes) + u':' + twoDigits(seconds);
    return hours > 0 ? QString::number(hours) + u':' + minutesAndSeconds : minutesAndSeconds;
}

} // namespace orvel
