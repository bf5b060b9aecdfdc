#pragma once

#include "core/utils/clock.h"
#include "domain/repositories/routine_repository.h"

#include <QString>
#include <optional>
#include <vector>

namespace orvel {

class AppDatabase;
class SqlConnection;

// The routines of table `routines` with their platform links (`routine_platforms`) and
// completions: one token row per completion (`routine_completion_tokens`), summed per day
// into `routine_completions` after every change, which is what the read-outs use. Reads
// run on the read connection; every write runs under AppDatabase::exclusive in one
// transaction. The clock gives today's day for target changes and the completion times.
class SqliteRoutineRepository : public RoutineRepository {
public:
    explicit SqliteRoutineRepository(AppDatabase &database, Clock clock = systemClock);

    std::vector<Routine> list() override;
    Routine create(const Routine &routine) override;
    void update(const Routine &edited, const Routine &opened) override;
    void deleteRoutine(qint64 routineId) override;
    void incrementCompletion(qint64 routineId, const Instant &date) override;
    void decrementCompletion(qint64 routineId, const Instant &date) override;

    std::map<qint64, qint64> listTodayCompletionCounts(const Instant &date) override;
    std::map<QString, qint64> listCompletionCountsBetween(qint64 routineId, const Instant &firstDate,
                                                          const Instant &lastDate) override;
    std::map<qint64, Instant> listLastCompletionDates() override;
    std::map<qint64, qint64> listTodayDurationSeconds(const Instant &date) override;
    std::vector<CreatorPlatformAttribution> listPlatformAttributions(const std::vector<qint64> &platformIds) override;

private:
    static std::vector<qint64> _platformIdsOf(SqlConnection &transaction, qint64 routineId);
    static void _replacePlatforms(SqlConnection &transaction, qint64 routineId, const std::vector<qint64> &platformIds);
    // The routine's tasks follow its category.
    void _setCategoryAndPropagateTasks(SqlConnection &transaction, qint64 routineId,
                                       std::optional<qint64> categoryId) const;
    static void _rebuildCompletionAggregate(SqlConnection &transaction, qint64 routineId, const QString &dayKey);

    AppDatabase &_database;
    Clock _clock;
};

} // namespace orvel
