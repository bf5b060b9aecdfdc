#pragma once

#include "core/utils/instant.h"
#include "domain/models/timer_history_cursor.h"
#include "domain/models/timer_record_source.h"
#include "domain/models/timer_record_type.h"

#include <QString>
#include <optional>

namespace orvel {

struct TimerHistoryEntryFields {
    qint64 id = 0; // the row id in its own table
    std::optional<QString> syncId{};
    TimerRecordType recordType = TimerRecordType::task;
    qint64 targetId = 0;
    std::optional<qint64> ideaId{};
    QString title{};
    QString contextLabel{}; // category or platform name, idea title; empty when none
    Instant startedAt{};    // local
    Instant endedAt{};      // local
    qint64 durationSeconds = 0;
    std::optional<qint64> categoryId{};
    std::optional<qint64> platformId{};
    QString platformAttributions = QStringLiteral("[]"); // JSON text
    QString ideaTitleSnapshot{};
    QString targetTitleSnapshot{};
    QString note{};
    TimerRecordSource source = TimerRecordSource::timer;
    QString startedAtText{}; // the start exactly as stored, for paging
    bool operator==(const TimerHistoryEntryFields &other) const = default;
};

// One timer record of any kind, as the unified history lists it.
class TimerHistoryEntry {
public:
    explicit TimerHistoryEntry(TimerHistoryEntryFields fields) : _f(std::move(fields)) {}

    // The record type's stored value, ":" and the id, e.g. "creator_task:42": unique
    // across the record tables.
    QString identity() const;
    TimerHistoryCursor cursor() const;

    qint64 id() const { return _f.id; }
    const std::optional<QString> &syncId() const { return _f.syncId; }
    TimerRecordType recordType() const { return _f.recordType; }
    qint64 targetId() const { return _f.targetId; }
    const std::optional<qint64> &ideaId() const { return _f.ideaId; }
    const QString &title() const { return _f.title; }
    const QString &contextLabel() const { return _f.contextLabel; }
    const Instant &startedAt() const { return _f.startedAt; }
    const Instant &endedAt() const { return _f.endedAt; }
    qint64 durationSeconds() const { return _f.durationSeconds; }
    const std::optional<qint64> &categoryId() const { return _f.categoryId; }
    const std::optional<qint64> &platformId() const { return _f.platformId; }
    const QString &platformAttributions() const { return _f.platformAttributions; }
    const QString &ideaTitleSnapshot() const { return _f.ideaTitleSnapshot; }
    const QString &targetTitleSnapshot() const { return _f.targetTitleSnapshot; }
    const QString &note() const { return _f.note; }
    TimerRecordSource source() const { return _f.source; }
    const QString &startedAtText() const { return _f.startedAtText; }

    bool operator==(const TimerHistoryEntry &other) const = default;

private:
    TimerHistoryEntryFields _f;
};

// "<stored type value>:<id>", shared by history entries and record targets.
QString timerRecordIdentity(TimerRecordType type, qint64 id);

} // namespace orvel
