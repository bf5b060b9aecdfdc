#include "features/timer/timer_texts.h"

#include "features/shared/planner_date_text.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

QString twoDigits(qint64 value) { return u"%1"_s.arg(value, 2, 10, u'0'); }

} // namespace

QString formatTimerDuration(qint64 seconds)
{
    const qint64 safe = std::max<qint64>(seconds, 0);
    return twoDigits(safe / 3600) + u':' + twoDigits(safe / 60 % 60) + u':' + twoDigits(safe % 60);
}

std::optional<qint64> parseTimerDuration(const QString &text)
{
    const QStringList fields = text.trimmed().split(u':');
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
    if (hours < 0 || minutes < 0 || minutes > 59 || seconds < 0 || seconds > 59)
        return std::nullopt;
    return hours * 3600 + minutes * 60 + seconds;
}

QString formatTimerTime(const Instant &moment)
{
    const Instant local = moment.toLocal();
    return twoDigits(local.hour()) + u':' + twoDigits(local.minute()) + u':' + twoDigits(local.second());
}

QString formatTimerDateTime(const Instant &moment)
{
    return formatDate(moment.toLocal().date()) + u' ' + formatTimerTime(moment);
}

} // namespace orvel
