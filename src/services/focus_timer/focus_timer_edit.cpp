// Editing the running timer: a new start and a new target, without stopping it.
#include "services/focus_timer/focus_timer_controller.h"

#include "core/database/handle/app_database.h"
#include "core/database/sqlite/sql_connection.h"
#include "core/errors/errors.h"
#include "data/repositories/active_timer_row_codec.h"
#include "domain/models/timer_record_type.h"
#include "domain/repositories/active_timer_store.h"
#include "domain/services/focus_timer_elapsed_policy.h"
#include "services/focus_timer/focus_timer_start_request.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using Policy = FocusTimerElapsedPolicy;

// A platform without a priority counts as priority 3.
CreatorPlatformAttribution attributionOf(const SqlRow &row)
{
    return CreatorPlatformAttribution(row.integer(u"id"_s), row.text(u"name"_s),
                                      row.optionalInteger(u"priority"_s).value_or(3), 0);
}

// The id breaks ties between equal priorities, so the order is the same on every read. A routine
// with no linked platforms gives an empty list.
std::vector<CreatorPlatformAttribution> routinePlatformAttributions(SqlConnection &db, qint64 routineId)
{
    std::vector<CreatorPlatformAttribution> attributions;
    for (const SqlRow &row : db.query(u"SELECT creator_platforms.id AS id, creator_platforms.name AS name, "
                                      "creator_platforms.priority AS priority FROM routine_platforms "
                                      "JOIN creator_platforms ON creator_platforms.id = routine_platforms.platform_id "
                                      "WHERE routine_platforms.routine_id = ? "
                                      "ORDER BY creator_platforms.priority ASC, creator_platforms.id ASC"_s,
                                      {routineId}))
        attributions.push_back(attributionOf(row));
    return attributions;
}

} // namespace

// Waits for a stop in flight or, if there is none, for a start, and fails when that one fails. A
// call made while another edit runs shares that edit's outcome, and its own values are not
// applied.
void FocusTimerController::updateActiveTimer(const Instant &newStart, const TimerRecordTarget &target)
{
    if (_disposed)
        return;
    _runFlightAfter(_pendingUpdate, _pendingStop, _pendingStart, [&] { _updateActiveTimerOnce(newStart, target); });
}

// Checks the request, writes the row, and only then changes the session in memory, so a refused
// edit leaves the old session as it was. Runs with _work held.
void FocusTimerController::_updateActiveTimerOnce(const Instant &requestedStart, const TimerRecordTarget &target)
{
    if (_disposed)
        return;
    const FocusTimerState state = currentState();
    if (!state.isRunning())
        throw StateError(u"Düzenlenecek çalışan bir kronometre yok."_s);
    const Instant now = _deps.clock().toLocal();
    const Instant newStart = requestedStart.toLocal();
    // A start equal to now is accepted; only a later one is refused.
    if (newStart.isAfter(now))
        throw ArgumentError(u"Başlangıç zamanı gelecekte olamaz."_s);
    if (Policy::exceedsEditableStartAge(now, newStart))
        throw ArgumentError(u"Başlangıç zamanı en fazla bir yıl geriye alınabilir."_s);
    // Read before the ticker stops, so a target that is gone fails the edit while the ticker keeps
    // running.
    const EditableSnapshot snapshot = _editableTargetSnapshot(target);
    if (_disposed)
        return;

    _stopTicker();
    try {
        const Instant &oldStart = *state.startedAt();
        // Cut to whole seconds because the row stores seconds: 90.7 s becomes 90 s here, is
        // written as 90, and is also the new base in memory, so the two agree.
        const std::chrono::microseconds elapsed = std::chrono::duration_cast<std::chrono::seconds>(
            Policy::elapsedAfterEdit(_currentElapsed(), oldStart, now, newStart));
        const Instant observed = Policy::nonDecreasingObservation(now, _lastObservedAt);
        const QString newStartText = newStart.toUtc().toIsoString();
        // The old start text, target id and type code describe the row this edit expects to
        // replace. The start text is used as it was stored when known, because formatting the
        // instant again could give a different text.
        const int changed = _store->updateCurrent(
            _startedAtText.value_or(oldStart.toUtc().toIsoString()), *state.targetId(),
            toCode(*state.targetType()),
            activeTimerRow({.kind = snapshot.kind,
                            .targetId = target.id,
                            .startedAtText = newStartText,
                            .targetTitle = target.title,
                            .values = snapshot.values,
                            .elapsedSeconds = qint64(elapsed.count() / 1000000),
                            .lastObservedAtText = observed.toUtc().toIsoString()}),
            [&](SqlConnection &transaction) {
                // The snapshot came from earlier reads, so the target is checked again inside the
                // transaction that writes the row.
                _requireVisibleTarget(transaction, snapshot.values.creatorIdeaId, target.id, snapshot.kind);
            });
        // Any count but one means the expected row was not the one changed. Throwing here comes
        // before the fields below are touched.
        if (changed != 1)
            throw StateError(u"Kronometre başka bir işlemde değişti; düzenleme uygulanamadı."_s);
        // When the controller was disposed during the write, the new row stays stored, but nothing
        // is published and the ticker is not started again.
        if (_disposed)
            return;
        _startedAtText = newStartText;
        _lastObservedAt = observed;
        // The new base and the new stopwatch belong together: the base already holds the time
        // measured so far, and an old stopwatch would count it twice.
        _baseElapsed = elapsed;
        _lastPersistedElapsed = elapsed;
        _stopwatch.emplace(_deps.monotonic);
        _publish(runningFocusTimerState(snapshot.kind, target.id, target.title, snapshot.values, newStart, elapsed));
        _startTicker();
    } catch (...) {
        // The ticker was stopped before the try block, so every failure inside it must bring the
        // ticker back before the error goes on to the caller.
        _restartTickerAfterFailure();
        throw;
    }
}

// Builds the values a session keeps from its start, as if it had been started on the new target.
// Task and category values come straight from the target; the other kinds may read the database,
// and a missing platform or idea task row throws.
FocusTimerController::EditableSnapshot FocusTimerController::_editableTargetSnapshot(const TimerRecordTarget &target)
{
    const TimerTargetType kind = target.type;
    switch (kind) {
    case TimerTargetType::task:
        return {.kind = kind, .values = {.categoryIdAtStart = target.categoryId, .platformIdAtStart = target.platformId}};
    case TimerTargetType::routine:
        // With the creator workspace off, a routine is still accepted but gets no platforms,
        // whereas the creator kinds below are refused.
        return {.kind = kind,
                .values = {.categoryIdAtStart = target.categoryId,
                           .creatorPlatformAttributions = _creatorIsEnabled()
                                                              ? _deps.database.read([&](SqlConnection &db) {
                                                                    return routinePlatformAttributions(db, target.id);
                                                                })
                                                              : std::vector<CreatorPlatformAttribution>{}}};
    case TimerTargetType::category:
        return {.kind = kind, .values = {.categoryIdAtStart = target.id}};
    // These three leave the switch to share the workspace check that follows it.
    case TimerTargetType::creatorIdea:
    case TimerTargetType::creatorTask:
    case TimerTargetType::creatorPlatform:
        break;
    }
    if (!_creatorIsEnabled())
        throw StateError(u"Orvel Creator kapalıyken bu öğeye kronometre bağlanamaz."_s);
    if (kind == TimerTargetType::creatorPlatform) {
        const std::vector<SqlRow> rows = _deps.database.read([&](SqlConnection &db) {
            return db.query(u"SELECT id, name, priority FROM creator_platforms WHERE id = ? LIMIT 1"_s, {target.id});
        });
        if (rows.empty())
            throw StateError(u"Seçilen Creator platformu artık mevcut değil."_s);
        // The id, name and priority come from the stored row, not from the target passed in.
        return {.kind = kind,
                .values = {.platformIdAtStart = rows.front().integer(u"id"_s),
                           .creatorPlatformAttributions = {attributionOf(rows.front())}}};
    }
    // An idea id given by the target wins. Without one, an idea uses its own id and an idea task
    // looks up its parent: task 7 whose row has idea_id 3 gives 3.
    std::optional<qint64> ideaId = target.ideaId;
    if (!ideaId && kind == TimerTargetType::creatorIdea)
        ideaId = target.id;
    if (!ideaId) {
        const std::vector<SqlRow> rows = _deps.database.read([&](SqlConnection &db) {
            return db.query(u"SELECT idea_id FROM creator_idea_tasks WHERE id = ? LIMIT 1"_s, {target.id});
        });
        if (rows.empty())
            throw StateError(u"İçerik yapılacağı artık mevcut değil."_s);
        ideaId = rows.front().integer(u"idea_id"_s);
    }
    // For an idea the target's title is the idea's title. For an idea task it names the task, so
    // none is passed and the stored idea title is used.
    return {.kind = kind,
            .values = _creatorValues(
                *ideaId, kind == TimerTargetType::creatorIdea ? std::optional<QString>(target.title) : std::nullopt)};
}

} // namespace orvel
