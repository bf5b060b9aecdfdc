#pragma once

#include "core/database/sqlite/sql_value.h"
#include "core/utils/instant.h"

namespace orvel {

// The summary of one calendar day that the streak of meaningful days is computed from.
class DailyRecord {
public:
    DailyRecord(Instant date, bool meaningfulTaskCompleted, qint64 focusMinutes, bool chainQualified)
        : _date(date), _meaningfulTaskCompleted(meaningfulTaskCompleted), _focusMinutes(focusMinutes),
          _chainQualified(chainQualified)
    {
    }

    static DailyRecord fromDatabaseMap(const SqlRow &row);
    SqlRow toDatabaseMap() const;
    // The day and its focus minutes stay.
    DailyRecord copyWith(bool meaningfulTaskCompleted, bool chainQualified) const
    {
        return DailyRecord(_date, meaningfulTaskCompleted, _focusMinutes, chainQualified);
    }

    // The local midnight of the day.
    const Instant &date() const { return _date; }
    bool meaningfulTaskCompleted() const { return _meaningfulTaskCompleted; }
    qint64 focusMinutes() const { return _focusMinutes; }
    // Whether the day counts for the chain of days.
    bool chainQualified() const { return _chainQualified; }

    bool operator==(const DailyRecord &other) const = default;

private:
    Instant _date;
    bool _meaningfulTaskCompleted;
    qint64 _focusMinutes;
    bool _chainQualified;
};

} // namespace orvel
