#pragma once

#include <QString>
#include <cstddef>
#include <functional>

namespace orvel {

// A keyset paging position in the timer history or trash.
class TimerHistoryCursor {
public:
    TimerHistoryCursor(QString orderingText, qint64 id, QString recordTypeValue)
        : _orderingText(std::move(orderingText)), _id(id), _recordTypeValue(std::move(recordTypeValue))
    {
    }

    // The stored start of the last listed record (in the trash, its stored deletion time).
    const QString &orderingText() const { return _orderingText; }
    qint64 id() const { return _id; }
    // The stored record type value; empty in the trash.
    const QString &recordTypeValue() const { return _recordTypeValue; }

    bool operator==(const TimerHistoryCursor &other) const = default;
    std::size_t hash() const;

private:
    QString _orderingText;
    qint64 _id;
    QString _recordTypeValue;
};

std::size_t hashOf(const TimerHistoryCursor &cursor);

} // namespace orvel

template <>
struct std::hash<orvel::TimerHistoryCursor> {
    std::size_t operator()(const orvel::TimerHistoryCursor &cursor) const { return cursor.hash(); }
};
