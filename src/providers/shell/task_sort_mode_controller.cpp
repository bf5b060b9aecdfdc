/*
 * Holds the tasks page order in memory and in its settings row, with a counter of choices to
 * settle the race between the queued first read and an early choice.
 */
#include "providers/shell/task_sort_mode_controller.h"

#include "data/settings/app_settings.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

const QString kTaskSortModeKey = u"task_sort_mode_v2"_s;

} // namespace

TaskSortModeController::TaskSortModeController(AppDatabase &database)
    : StateController(TaskSortMode::manual), _database(database)
{
    // With _context as the receiver, Qt drops the queued call if the controller is destroyed
    // first.
    QMetaObject::invokeMethod(&_context, [this] { _load(); }, Qt::QueuedConnection);
}

void TaskSortModeController::_load()
{
    std::optional<QString> stored;
    try {
        stored = readAppSetting(_database, kTaskSortModeKey);
    } catch (const std::exception &) {
        _ready = true; // an unreadable order stays manual
        return;
    }
    _ready = true;
    // A nonzero _revision means setMode ran before this read, so the row must not replace that
    // choice.
    if (isDisposed() || _revision != 0)
        return;
    _persistedMode = fromCode<TaskSortMode>(stored).value_or(TaskSortMode::manual);
    setState(_persistedMode);
}

void TaskSortModeController::setMode(TaskSortMode mode)
{
    const int revision = ++_revision;
    setState(mode);
    try {
        writeAppSetting(_database, kTaskSortModeKey, toCode(mode));
    } catch (...) {
        if (!isDisposed() && _revision == revision)
            setState(_persistedMode);
        throw;
    }
    _persistedMode = mode;
}

} // namespace orvel
