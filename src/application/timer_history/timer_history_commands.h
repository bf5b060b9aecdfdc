#pragma once

#include "application/common/command_result.h"
#include "application/timer_history/timer_history_command_invalidator.h"
#include "domain/repositories/timer_history_repository.h"

namespace orvel {

// Adds, edits, trashes, restores and deletes time records of the timer history; never
// throws. The store applies its own, stricter checks after these.
class TimerHistoryCommands {
public:
    TimerHistoryCommands(TimerHistoryRepository &history, TimerHistoryCommandInvalidator &invalidator);

    CommandResult<TimerHistoryEntry> create(const TimerRecordDraft &draft);
    CommandResult<TimerHistoryEntry> replace(const TimerHistoryEntry &existing, const TimerRecordDraft &draft);
    CommandResult<void> moveToTrash(const TimerHistoryEntry &entry);
    CommandResult<TimerHistoryEntry> restore(qint64 trashId);
    CommandResult<void> permanentlyDelete(qint64 trashId);
    CommandResult<void> emptyTrash();

private:
    template <class T>
    static std::optional<CommandResult<T>> _validateDraft(const TimerRecordDraft &draft);

    TimerHistoryRepository &_history;
    TimerHistoryCommandInvalidator &_invalidator;
};

} // namespace orvel
