#pragma once

#include "core/utils/instant.h"
#include "domain/models/creator_platform_attribution.h"
#include "domain/models/timer_record_type.h"

#include <QString>
#include <optional>
#include <vector>

namespace orvel {

class ActiveTimerStore;
class AppDatabase;

// A finished focus session, as the controller hands it to the committer.
struct FocusTimerSessionCommitRequest {
    TimerRecordType recordType = TimerRecordType::task;
    qint64 targetId = 0;
    QString startedAtText; // the row's `started_at`, part of its identity
    std::optional<qint64> creatorIdeaId;
    std::optional<qint64> categoryIdAtStart;
    std::optional<qint64> platformIdAtStart;
    std::optional<QString> creatorIdeaTitleSnapshot;
    std::optional<QString> targetTitle;
    std::vector<CreatorPlatformAttribution> creatorPlatformAttributions;
    Instant startedAt;
    Instant endedAt;
    qint64 durationSeconds = 0; // measured work, not the distance from start to end
};

class FocusTimerSessionCommitter {
public:
    virtual ~FocusTimerSessionCommitter() = default;
    // Writes the session's time entry (none under one second) and deletes its active_timer
    // row in one transaction, or nothing at all.
    virtual void commit(const FocusTimerSessionCommitRequest &request) = 0;
};

// Picks the time-entry table by the target kind; the entry has an empty note and the source
// "timer". A row that is gone or changed: StateError "Kronometrenin aktif kaydı başka bir
// işlemde değişti; oturum kaydedilemedi." and nothing is kept.
class SqliteFocusTimerSessionCommitter final : public FocusTimerSessionCommitter {
public:
    SqliteFocusTimerSessionCommitter(AppDatabase &database, ActiveTimerStore &store) : _database(database), _store(store)
    {
    }

    void commit(const FocusTimerSessionCommitRequest &request) override;

private:
    AppDatabase &_database;
    ActiveTimerStore &_store;
};

} // namespace orvel
