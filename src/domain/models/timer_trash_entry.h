#pragma once

#include "core/utils/instant.h"
#include "domain/models/timer_history_cursor.h"
#include "domain/models/timer_history_entry.h"

#include <QString>

namespace orvel {

// A deleted timer record kept in the trash.
class TimerTrashEntry {
public:
    TimerTrashEntry(qint64 id, Instant deletedAt, TimerHistoryEntry entry, QString deletedAtText)
        : _id(id), _deletedAt(deletedAt), _entry(std::move(entry)), _deletedAtText(std::move(deletedAtText))
    {
    }

    // The trash row's id.
    qint64 id() const { return _id; }
    const Instant &deletedAt() const { return _deletedAt; }
    // The record as it was when deleted.
    const TimerHistoryEntry &entry() const { return _entry; }
    // The deletion time exactly as stored, for paging.
    const QString &deletedAtText() const { return _deletedAtText; }

    // Trash pages are ordered by deletion time and trash id alone, so no record type.
    TimerHistoryCursor cursor() const { return TimerHistoryCursor(_deletedAtText, _id, QString()); }

    bool operator==(const TimerTrashEntry &other) const = default;

private:
    qint64 _id;
    Instant _deletedAt;
    TimerHistoryEntry _entry;
    QString _deletedAtText;
};

} // namespace orvel
