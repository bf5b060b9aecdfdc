/*
 * Writes an instant as fixed-order local date and time, padding day, month, hour and minute to two
 * digits and leaving seconds out.
 */
#include "features/notes/archive/notes_date_text.h"

using namespace Qt::StringLiterals;

namespace orvel {

QString formatNotesDateTime(const Instant &instant)
{
    const Instant local = instant.toLocal();
    const auto two = [](int value) { return QString::number(value).rightJustified(2, u'0'); };
    return two(local.day()) + u'.' + two(local.month()) + u'.' + QString::number(local.year()) + u' ' +
           two(local.hour()) + u':' + two(local.minute());
}

} // namespace orvel
