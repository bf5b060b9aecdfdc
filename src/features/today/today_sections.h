#pragma once

#include "core/utils/instant.h"
#include "domain/models/creator/creator_content_idea.h"
#include "domain/models/routine.h"
#include "domain/models/task.h"
#include "features/today/today_list_card.h"

#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace orvel {

// The keys of the items an action runs on: the kind's prefix ("task:", "skip-overdue-task:",
// "routine:", "idea:") and the item's id.
using TodayBusyKeys = std::set<QString>;
enum class TodayBusyKind { task, skipOverdueTask, routine, idea };
QString todayBusyKey(TodayBusyKind kind, const std::optional<qint64> &id);

// The list sections of the today page, each one list card. `setItems` builds the rows anew;
// the busy keys and the running target's id change the rows in place, so a ticking timer or an
// action leaves the rows standing.

class TodayRoutinesSection : public TodayListCard {
public:
    struct Actions {
        std::function<void(const Routine &)> increment;
        std::function<void(const Routine &)> toggleTimer;
    };

    explicit TodayRoutinesSection(Actions actions, QWidget *parent = nullptr);

    void setItems(std::vector<Routine> routines, std::map<qint64, qint64> completions, std::map<qint64, qint64> seconds,
                  const Instant &now, bool loading, const TodayBusyKeys &busy);
    void setBusyKeys(const TodayBusyKeys &busy);
    void setRunningId(std::optional<qint64> routineId);

private:
    Actions _actions;
    std::vector<Routine> _routines;
    std::map<qint64, qint64> _completions;
    std::map<qint64, qint64> _seconds;
    Instant _now;
    TodayBusyKeys _busyKeys;
    std::optional<qint64> _running;
};

class TodayTasksSection : public TodayListCard {
public:
    struct Actions {
        std::function<void(const Task &)> complete;
        std::function<void(const Task &)> toggleTimer;
        std::function<void(const Task &)> reschedule;
        std::function<void(const Task &)> skip; // empty: no skip button
    };

    // `overdue` selects the overdue card with its detail line and its reschedule and skip buttons.
    TodayTasksSection(bool overdue, Actions actions, QWidget *parent = nullptr);

    void setItems(std::vector<Task> tasks, std::optional<qint64> focusTaskId, const Instant &now, bool loading,
                  const TodayBusyKeys &busy);
    void setBusyKeys(const TodayBusyKeys &busy);
    void setRunningId(std::optional<qint64> taskId);

private:
    bool _isBusy(const Task &task) const;

    bool _overdue;
    Actions _actions;
    std::vector<Task> _tasks;
    std::optional<qint64> _focusTaskId;
    Instant _now;
    TodayBusyKeys _busyKeys;
    std::optional<qint64> _running;
};

class TodayIdeasSection : public TodayListCard {
public:
    struct Actions {
        std::function<void(const CreatorContentIdea &)> toggleTimer;
        std::function<void(const CreatorContentIdea &)> reschedule;
        std::function<void(const CreatorContentIdea &)> open{}; // a click on an idea's row
    };
    // The detail line of an idea, without the production label that follows it.
    using Detail = std::function<QString(const CreatorContentIdea &)>;

    TodayIdeasSection(const QString &key, const QString &rowKeyPrefix, const QString &title, const QString &emptyText,
                      Actions actions, QWidget *parent = nullptr);

    void setItems(std::vector<CreatorContentIdea> ideas, Detail detail, bool loading, const TodayBusyKeys &busy);
    void setBusyKeys(const TodayBusyKeys &busy);
    void setRunningId(std::optional<qint64> ideaId);

private:
    QString _rowKeyPrefix;
    Actions _actions;
    std::vector<CreatorContentIdea> _ideas;
    Detail _detail;
    TodayBusyKeys _busyKeys;
    std::optional<qint64> _running;
};

} // namespace orvel
