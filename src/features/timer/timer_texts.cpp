/*
 * Turns timer values into text and typed durations back into seconds. The parser is strict and
 * signals bad input with an empty optional, while the formatters always return a text. Moments are
 * converted to local time here, so callers pass them as they have them.
 */
#include "features/timer/timer_texts.h"

#include "features/shared/texts/planner_date_text.h"
#include "ui/widgets/focus_timer_recovery_host.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

QString padded(int value) { return u"%1"_s.arg(value, 2, 10, QChar(u'0')); }

} // namespace

QString formatTimerDuration(qint64 seconds) { return recoveryElapsedText(std::chrono::seconds(seconds)); }

std::optional<qint64> parseTimerDuration(const QString &text)
{
    const QStringList fields = text.trimmed().split(u':');
    // The hours field may not be left out: "30:00" has two fields and is refused.
    if (fields.size() != 3)
        return std::nullopt;
    qint64 parts[3] = {};
    for (int index = 0; index < 3; ++index) {
        bool isNumber = false;
        parts[index] = fields[index].trimmed().toLongLong(&isNumber);
        if (!isNumber)
            return std::nullopt;
    }
    const auto [hours, minutes, seconds] = parts;
    // "01:30:05" passes and gives 3600 + 1800 + 5 = 5405; "00:75:00" is refused, not carried over
    // into the hours.
    if (hours < 0 || minutes < 0 || minutes > 59 || seconds < 0 || seconds > 59)
        return std::nullopt;
    return hours * 3600 + minutes * 60 + seconds;
}

QString formatTimerTime(const Instant &moment)
{
    const Instant local = moment.toLocal();
    return padded(local.hour()) + u':' + padded(local.minute()) + u':' + padded(local.second());
}

QString formatTimerDateTime(const Instant &moment)
{
    return formatDate(moment.toLocal().date()) + u' ' + formatTimerTime(moment);
}

} // namespace orvel
