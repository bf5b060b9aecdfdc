#include "providers/shell/task_sort_mode_controller.h"

#include "data/settings/app_settings.h"

#include <utility>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

const QString kTaskSortModeKey = u"task_sort_mode_v2"_s;

// Each mode with its stored name, in the order of the enum.
const std::pair<TaskSortMode, QString> kStoredNames[] = {
    {TaskSortMode::manual, u"manual"_s},
    {TaskSortMode::plannedDate, u"plannedDate"_s},
    {TaskSortMode::createdAt, u"createdAt"_s},
};

QString storedName(TaskSortMode mode)
{
    for (const auto &[candidate, name] : kStoredNames)
        if (candidate == mode)
            return name;
    return kStoredNames[0].second;
}

TaskSortMode modeNamed(const std::optional<QString> &stored)
{
    for (const auto &[mode, name] : kStoredNames)
        if (stored == name)
            return mode;
    return TaskSortMode::manual;
}

} // namespace

TaskSortModeController::TaskSortModeController(AppDatabase &database)
    : StateController(TaskSortMode::manual), _database(database)
{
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
    if (isDisposed() || _revision != 0)
        return;
    _persistedMode = modeNamed(stored);
    setState(_persistedMode);
}

void TaskSortModeController::setMode(TaskSortMode mode)
{
    const int revision = ++_revision;
    setState(mode);
    try {
        writeAppSetting(_database, kTaskSortModeKey, storedName(mode));
    } catch (...) {
        if (!isDisposed() && _revision == revision)
            setState(_persistedMode);
        throw;
    }
    _persistedMode = mode;
}

} // namespace orvel
