/*
 * Converts between text keys and instants for the recurrence tests, so expected and actual days
 * can be compared as string lists that print readable dates.
 */
#pragma once

#include "core/utils/date_key.h"
#include "core/utils/instant.h"

#include <QDate>
#include <QStringList>
#include <vector>

namespace orvel::testing {

// Midnight UTC of "YYYY-MM-DD", the form recurrence days take in memory.
inline Instant utcDay(const char *key)
{
    // The key must be a real date, since an invalid QDate reports 0 for year, month and day.
    const QDate day = QDate::fromString(QString::fromLatin1(key), Qt::ISODate);
    return Instant::utc(day.year(), day.month(), day.day());
}

inline QStringList dayKeys(const std::vector<Instant> &days)
{
    QStringList keys;
    for (const Instant &day : days)
        keys << dateKey(day);
    return keys;
}

inline QStringList keyList(const std::vector<const char *> &keys)
{
    QStringList list;
    for (const char *key : keys)
        list << QString::fromLatin1(key);
    return list;
}

} // namespace orvel::testing
