#pragma once

#include "core/utils/clock.h"
#include "data/read_models/sqlite_timer_target_resolver.h"
#include "domain/repositories/timer_history_repository.h"

#include <optional>

namespace orvel {

class AppDatabase;
class SqlConnection;

// The timer history over the five record tables (`time_entries`, `routine_time_entries`,
// `category_time_entries`, `platform_time_entries`, `creator_time_entries`) and its trash
// `timer_entry_trash`. Reads run on the read connection; every write runs under
// AppDatabase::exclusive in one transaction, so a failed write leaves nothing behind. An
// edit deletes the stored row and inserts a new one; before a row is deleted it must
// still equal, field by field, the entry the user acted on. The clock gives the moment
// of a move to the trash.
class SqliteTimerHistoryRepository : public TimerHistoryRepository {
public:
    explicit SqliteTimerHistoryRepository(AppDatabase &database, Clock clock = systemClock);

    std::vector<TimerHistoryEntry> list(const TimerHistoryFilter &filter) override;
    std::vector<TimerHistoryEntry> findOverlaps(const Instant &startedAt, const Instant &endedAt,
                                                const std::optional<QString> &excludingIdentity) override;
    std::vector<TimerRecordTarget> listTargets() override;
    std::vector<TimerTrashEntry> listTrash(const TimerHistoryFilter &filter) override;

    TimerHistoryEntry create(const TimerRecordDraft &draft) override;
    TimerHistoryEntry replace(const TimerHistoryEntry &existing, const TimerRecordDraft &draft) override;
    void moveToTrash(const TimerHistoryEntry &entry) override;
    TimerHistoryEntry restore(qint64 trashId) override;
    void permanentlyDelete(qint64 trashId) override;
    void emptyTrash() override;

private:
    static void _validateDraft(const TimerRecordDraft &draft);
    TimerHistoryEntry _insertRecord(SqlConnection &transaction, const TimerRecordDraft &draft) const;
    static std::optional<TimerHistoryEntry> _entryByIdentity(SqlConnection &executor, TimerRecordType type, qint64 id);
    static void _deleteRecord(SqlConnection &transaction, const TimerHistoryEntry &entry);
    static bool _sameDurableSnapshot(const TimerHistoryEntry &stored, const TimerHistoryEntry &loaded);
    static QString _attributionsForRoutine(SqlConnection &transaction, qint64 routineId, qint64 seconds);
    static QString _attributionsForIdea(SqlConnection &transaction, qint64 ideaId, qint64 seconds);
    static QString _linkedPlatformAttributions(SqlConnection &transaction, const QString &linkTable,
                                               const QString &ownerColumn, qint64 ownerId, qint64 seconds);
    static bool _matchesTrashFilter(const TimerTrashEntry &entry, const TimerHistoryFilter &filter);

    AppDatabase &_database;
    Clock _clock;
    SqliteTimerTargetResolver _targets;
};

} // namespace orvel
