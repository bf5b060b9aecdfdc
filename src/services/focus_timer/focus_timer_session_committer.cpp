/*
 * Records a finished timer session and retires its active-timer row as one unit. The commit takes
 * the database exclusively, lets the record type pick both the table and the row codec, inserts
 * the entry and then deletes the running timer's row. Both writes share one transaction that is
 * committed last, so an exception from either step leaves neither behind. The time entry comes
 * from the values in the request alone; nothing is read back from the target.
 */
#include "services/focus_timer/focus_timer_session_committer.h"

#include "core/database/handle/app_database.h"
#include "core/errors/errors.h"
#include "core/utils/fault_point.h"
#include "domain/models/category_time_entry.h"
#include "domain/models/creator/creator_time_entry.h"
#include "domain/models/platform_time_entry.h"
#include "domain/models/routine_time_entry.h"
#include "domain/models/time_entry.h"
#include "domain/models/timer_record_source.h"
#include "domain/repositories/active_timer_store.h"
#include "domain/services/platform_seconds_allocation.h"

#include <utility>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// The row of the session's time entry, written through the kind's row codec.
SqlRow timeEntryRow(const FocusTimerSessionCommitRequest &request)
{
    const QString source = toCode(TimerRecordSource::timer);
    // A lambda, so the seconds are allocated only for the kinds that store platform attributions:
    // routine and the two creator kinds.
    const auto attributions = [&] {
        return allocateDistinctPlatformSeconds(request.creatorPlatformAttributions, request.durationSeconds);
    };
    // There is no default branch: a record type added without its own case would drop to the
    // creator code below and either throw or be stored as creator time.
    switch (request.recordType) {
    case TimerRecordType::task:
        return TimeEntry({.taskId = request.targetId,
                          .startedAt = request.startedAt,
                          .endedAt = request.endedAt,
                          .durationSeconds = request.durationSeconds,
                          .categoryId = request.categoryIdAtStart,
                          .platformId = request.platformIdAtStart,
                          .source = source})
            .toDatabaseMap();
    case TimerRecordType::routine:
        return RoutineTimeEntry({.routineId = request.targetId,
                                 .startedAt = request.startedAt,
                                 .endedAt = request.endedAt,
                                 .durationSeconds = request.durationSeconds,
                                 .categoryId = request.categoryIdAtStart,
                                 .platformAttributions = attributions(),
                                 .source = source})
            .toDatabaseMap();
    // The target is itself the category, so `categoryIdAtStart` plays no part here; the platform
    // case below uses `targetId` in the same way.
    case TimerRecordType::category:
        return CategoryTimeEntry({.categoryId = request.targetId,
                                  .startedAt = request.startedAt,
                                  .endedAt = request.endedAt,
                                  .durationSeconds = request.durationSeconds,
                                  .source = source})
            .toDatabaseMap();
    case TimerRecordType::creatorPlatform:
        return PlatformTimeEntry({.platformId = request.targetId,
                                  .startedAt = request.startedAt,
                                  .endedAt = request.endedAt,
                                  .durationSeconds = request.durationSeconds,
                                  .source = source})
            .toDatabaseMap();
    // Both creator kinds leave the switch because they share one row shape and differ only in
    // `targetKind`.
    case TimerRecordType::creatorIdea:
    case TimerRecordType::creatorTask:
        break;
    }
    // The id is dereferenced below, so it has to be present. Throwing here happens inside the open
    // transaction, before the insert, and the active row stays.
    if (!request.creatorIdeaId)
        throw StateError(u"A creator timer session has no content idea."_s);
    const bool block = request.recordType == TimerRecordType::creatorTask;
    // Either title may be missing from the request, in which case a fixed text is stored as the
    // snapshot instead.
    return CreatorTimeEntry({.targetKind = block ? CreatorTimeTarget::task : CreatorTimeTarget::idea,
                             .targetId = request.targetId,
                             .ideaId = *request.creatorIdeaId,
                             .startedAt = request.startedAt,
                             .endedAt = request.endedAt,
                             .durationSeconds = request.durationSeconds,
                             .platformAttributions = attributions(),
                             .ideaTitleSnapshot = request.creatorIdeaTitleSnapshot.value_or(u"İçerik fikri"_s),
                             .targetTitleSnapshot = request.targetTitle.value_or(u"İçerik çalışması"_s),
                             .source = source})
        .toDatabaseMap();
}

} // namespace

void SqliteFocusTimerSessionCommitter::commit(const FocusTimerSessionCommitRequest &request)
{
    _database.exclusive([&](SqlConnection &db) {
        SqlTransaction transaction(db);
        // Under one second the session leaves no entry, but its row still goes.
        if (request.durationSeconds > 0) {
            // The table and the row are chosen separately from the same record type, so
            // `timerRecordTable` and `timeEntryRow` must change together. A duration of 1 inserts
            // a row, 0 goes straight to the delete.
            db.insert(timerRecordTable(request.recordType), timeEntryRow(request));
        }
        faultPoint("timer-commit.before-row-delete");
        // The row is matched by start text, target and kind together, so a timer started since on
        // another target is not deleted in its place.
        const int deleted = _store.deleteCurrentInTransaction(db, request.startedAtText, request.targetId,
                                                              toCode(request.recordType));
        // A count of 0 means this session's row is no longer there. Leaving before the commit
        // discards the entry inserted above, which keeps a session from being recorded without its
        // timer row being consumed.
        if (deleted != 1)
            throw StateError(u"Kronometrenin aktif kaydı başka bir işlemde değişti; oturum kaydedilemedi."_s);
        transaction.commit();
    });
}

} // namespace orvel
