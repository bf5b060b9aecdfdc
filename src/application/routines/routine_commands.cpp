/*
 * Routine changes are checked here before a repository is touched: the first broken rule comes
 * back as a CommandFailure and nothing is written. A change that passes goes to
 * executeRepositoryCommand as one write, a failure code of its own and a callback that refreshes
 * the views and reports usage. Creating, updating and deleting refresh all routine data, while a
 * completion change refreshes one routine. The repositories and the invalidator are held by
 * reference, so they must outlive this object.
 */
#include "application/routines/routine_commands.h"

#include "application/common/command_executor.h"
#include "application/common/id_list_checks.h"
#include "core/utils/text.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Copies the routine with only the title replaced. _validateRoutine trims for itself, so the title
// written is the same text that was found not to be empty.
Routine trimmed(const Routine &routine) { return routine.copyWith({.title = trimUnicode(routine.title())}); }

} // namespace

RoutineCommands::RoutineCommands(RoutineRepository &routines, RoutineTimeEntryRepository &timeEntries,
                                 RoutineCommandInvalidator &invalidator, UsageTelemetryCallback usageTelemetry)
    : _routines(routines), _timeEntries(timeEntries), _invalidator(invalidator),
      _usageTelemetry(std::move(usageTelemetry))
{
}

CommandResult<Routine> RoutineCommands::create(const Routine &routine)
{
    // A new routine may come without an id, but an id that is present must still be at least 1.
    if (const auto failed = _validateRoutine(routine, false))
        return CommandFailure<Routine>{*failed};
    const Routine edited = trimmed(routine);
    return executeRepositoryCommand<Routine>([&] { return _routines.create(edited); }, u"routine_create_failed"_s,
                                             [&](const Routine &) { _refresh(u"routine_created"_s); });
}

CommandResult<void> RoutineCommands::update(const Routine &routine, const Routine &opened)
{
    // An update needs the id, so a routine without one is refused here although create accepts it.
    if (const auto failed = _validateRoutine(routine, true))
        return CommandFailure<void>{*failed};
    // Only the edited routine is checked and trimmed; `opened` goes to the repository exactly as
    // the caller gave it.
    const Routine edited = trimmed(routine);
    return executeRepositoryCommand<void>([&] { _routines.update(edited, opened); }, u"routine_update_failed"_s,
                                          [&] { _refresh(); });
}

CommandResult<void> RoutineCommands::deleteRoutine(qint64 routineId)
{
    if (const auto failed = _invalidId(routineId))
        return CommandFailure<void>{*failed};
    return executeRepositoryCommand<void>([&] { _routines.deleteRoutine(routineId); }, u"routine_delete_failed"_s,
                                          [&] { _refresh(); });
}

CommandResult<void> RoutineCommands::deleteTimeEntry(qint64 entryId)
{
    if (const auto failed = _invalidId(entryId))
        return CommandFailure<void>{*failed};
    return executeRepositoryCommand<void>([&] { _timeEntries.deleteEntry(entryId); },
                                          u"routine_time_entry_delete_failed"_s, [&] { _refresh(); });
}

CommandResult<void> RoutineCommands::changeCompletion(qint64 routineId, const Instant &day, bool increment)
{
    if (const auto failed = _invalidId(routineId))
        return CommandFailure<void>{*failed};
    return executeRepositoryCommand<void>(
        [&] {
            if (increment)
                _routines.incrementCompletion(routineId, day);
            else
                _routines.decrementCompletion(routineId, day);
        },
        u"routine_completion_failed"_s,
        [&] {
            // A repetition changes its own routine's completions only; reloading every routine's
            // views would make one tap on a card cost as much as opening the page.
            _invalidator.invalidateRoutineCompletions(routineId);
            // Only an added repetition counts as usage: the empty name for one taken back makes
            // _report do nothing.
            _report(increment ? u"routine_completed"_s : QString());
        });
}

// The rules run in a fixed order and the first one broken decides the code, so a routine with an
// empty title and a target of 0 is refused as routine_title_required.
std::optional<ApplicationFailure> RoutineCommands::_validateRoutine(const Routine &routine, bool requireId)
{
    const std::optional<qint64> &id = routine.id();
    if ((requireId && !id) || (id && *id < 1))
        return validationRefusal(u"invalid_routine_id"_s, u"Rutin kimliği geçersiz."_s);
    if (trimUnicode(routine.title()).isEmpty())
        return validationRefusal(u"routine_title_required"_s, u"Rutin adı boş olamaz."_s);
    const std::vector<qint64> &platforms = routine.platformIds();
    // A missing category and an empty platform list both pass; platforms {0, 2} fail on the range
    // and {3, 3} on the repetition.
    if ((routine.categoryId() && *routine.categoryId() < 1)
        || std::any_of(platforms.begin(), platforms.end(), [](qint64 platform) { return platform < 1; })
        || hasRepeatedIds(platforms))
        return validationRefusal(u"invalid_routine_assignment"_s, u"Rutin ataması geçersiz."_s);
    const std::vector<int> &weekdays = routine.scheduledWeekdays();
    // Weekdays run from 1 to 7, so 0 and 8 are refused; an empty list passes.
    if (std::any_of(weekdays.begin(), weekdays.end(), [](int weekday) { return weekday < 1 || weekday > 7; }))
        return validationRefusal(u"invalid_routine_schedule"_s, u"Rutin günü geçersiz."_s);
    const auto &history = routine.completionTargetHistory();
    // Past targets are held to the same minimum as the present one: a target of 2 is still refused
    // when one snapshot in the history has 0.
    if (routine.completionTarget() <= 0
        || std::any_of(history.begin(), history.end(), [](const auto &snapshot) { return snapshot.target() < 1; }))
        return validationRefusal(u"invalid_routine_target"_s, u"Rutin hedefi sıfırdan büyük olmalıdır."_s);
    return std::nullopt;
}

// Serves both routine ids and time entry ids, which therefore share one code and a message that
// names both.
std::optional<ApplicationFailure> RoutineCommands::_invalidId(qint64 id)
{
    if (id < 1)
        return validationRefusal(u"invalid_routine_id"_s, u"Rutin veya kayıt kimliği geçersiz."_s);
    return std::nullopt;
}

void RoutineCommands::_refresh(const QString &usageEvent) const
{
    _invalidator.invalidateRoutineData();
    _report(usageEvent);
}

void RoutineCommands::_report(const QString &usageEvent) const
{
    // The callback may be left out at construction, so it is tested before the call.
    if (!usageEvent.isEmpty() && _usageTelemetry)
        _usageTelemetry(usageEvent);
}

} // namespace orvel
