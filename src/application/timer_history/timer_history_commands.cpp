/*
 * Guards the timer history repository with basic checks and wraps each change to it as a command.
 * A method first refuses unusable ids or drafts with a validation failure, before the repository
 * is touched. What passes goes to the command executor as a repository call, an error code and a
 * callback that invalidates the timer history data. The methods keep no state between calls beyond
 * the two references.
 */
#include "application/timer_history/timer_history_commands.h"

#include "application/common/command_executor.h"

using namespace Qt::StringLiterals;

namespace orvel {

TimerHistoryCommands::TimerHistoryCommands(TimerHistoryRepository &history, TimerHistoryCommandInvalidator &invalidator)
    : _history(history), _invalidator(invalidator)
{
}

// T is the result type of the calling command, so a refusal can be returned by it unchanged. An
// empty optional means the draft passed.
template <class T>
std::optional<CommandResult<T>> TimerHistoryCommands::_validateDraft(const TimerRecordDraft &draft)
{
    if (draft.target.id < 1)
        return validationFailure<T>(u"invalid_timer_target_id"_s, u"Süre kaydı için geçerli bir hedef seçin."_s);
    // The end must be strictly later than the start: a record from 10:00 to 10:00 is refused even
    // with a positive duration. The duration is checked only for being above zero, not against the
    // interval, so 10:00 to 11:00 with 1800 seconds passes.
    if (!draft.endedAt.isAfter(draft.startedAt) || draft.durationSeconds <= 0)
        return validationFailure<T>(u"invalid_timer_interval"_s, u"Bitiş zamanı başlangıçtan sonra olmalıdır."_s);
    return std::nullopt;
}

CommandResult<TimerHistoryEntry> TimerHistoryCommands::create(const TimerRecordDraft &draft)
{
    if (auto refused = _validateDraft<TimerHistoryEntry>(draft))
        return *refused;
    return executeRepositoryCommand<TimerHistoryEntry>([&] { return _history.create(draft); },
                                                       u"timer_history_create_failed"_s,
                                                       [&](const TimerHistoryEntry &) {
                                                           _invalidator.invalidateTimerHistoryData();
                                                       });
}

CommandResult<TimerHistoryEntry> TimerHistoryCommands::replace(const TimerHistoryEntry &existing,
                                                               const TimerRecordDraft &draft)
{
    // The existing entry is checked before the draft, so when both are invalid the caller gets the
    // entry's error code. Both the record's own id and its target's id must be at least 1.
    if (existing.id() < 1 || existing.targetId() < 1)
        return validationFailure<TimerHistoryEntry>(u"invalid_timer_history_entry"_s,
                                                    u"Düzenlenecek süre kaydı bulunamadı."_s);
    if (auto refused = _validateDraft<TimerHistoryEntry>(draft))
        return *refused;
    return executeRepositoryCommand<TimerHistoryEntry>([&] { return _history.replace(existing, draft); },
                                                       u"timer_history_replace_failed"_s,
                                                       [&](const TimerHistoryEntry &) {
                                                           // The callback takes the resulting entry because the
                                                           // command yields one, but ignores it: the whole
                                                           // timer history is invalidated, whichever record
                                                           // changed.
                                                           _invalidator.invalidateTimerHistoryData();
                                                       });
}

CommandResult<void> TimerHistoryCommands::moveToTrash(const TimerHistoryEntry &entry)
{
    if (entry.id() < 1 || entry.targetId() < 1)
        return validationFailure<void>(u"invalid_timer_history_entry"_s, u"Silinecek süre kaydı bulunamadı."_s);
    return executeRepositoryCommand<void>([&] { _history.moveToTrash(entry); }, u"timer_history_trash_failed"_s,
                                          [&] { _invalidator.invalidateTimerHistoryData(); });
}

CommandResult<TimerHistoryEntry> TimerHistoryCommands::restore(qint64 trashId)
{
    // This id names an item in the trash, not a history entry; restore and permanentlyDelete share
    // the same check and error code for it.
    if (trashId < 1)
        return validationFailure<TimerHistoryEntry>(u"invalid_timer_history_trash_id"_s,
                                                    u"Geri yüklenecek süre kaydı bulunamadı."_s);
    return executeRepositoryCommand<TimerHistoryEntry>([&] { return _history.restore(trashId); },
                                                       u"timer_history_restore_failed"_s,
                                                       [&](const TimerHistoryEntry &) {
                                                           _invalidator.invalidateTimerHistoryData();
                                                       });
}

CommandResult<void> TimerHistoryCommands::permanentlyDelete(qint64 trashId)
{
    if (trashId < 1)
        return validationFailure<void>(u"invalid_timer_history_trash_id"_s,
                                       u"Kalıcı olarak silinecek süre kaydı bulunamadı."_s);
    return executeRepositoryCommand<void>([&] { _history.permanentlyDelete(trashId); },
                                          u"timer_history_permanent_delete_failed"_s,
                                          [&] { _invalidator.invalidateTimerHistoryData(); });
}

CommandResult<void> TimerHistoryCommands::emptyTrash()
{
    // There is no argument to validate, so the call goes straight to the executor.
    return executeRepositoryCommand<void>([&] { _history.emptyTrash(); }, u"timer_history_empty_trash_failed"_s,
                                          [&] { _invalidator.invalidateTimerHistoryData(); });
}

} // namespace orvel
