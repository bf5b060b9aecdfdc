#pragma once

#include "providers/container/watched_value.h"
#include "features/routines/card/routine_card_facts.h"
#include "features/routines/card/routine_card_parts.h"

#include <QDate>
#include <QFrame>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace orvel {

class BusyCircle;
class ElidedLabel;
class OrvelIconButton;
class ProviderContainer;
class RoutineAssignmentDropdown;
class RoutineCompletionProgress;
class RoutineHeatmap;
class RoutineSimpleBody;

// What a card asks of its page; the card changes nothing itself.
struct RoutineCardActions {
    std::function<void(const Routine &, const QDate &day, int step)> changeCompletion;
    std::function<void(const Routine &, const QString &value)> assign;
    std::function<void(const Routine &)> openSettings;
    std::function<void(const Routine &)> deleteRoutine;
    std::function<void(const Routine &)> toggleTimer;
    // Whether the task was created.
    std::function<bool(const Routine &, const QDate &day, const QString &title)> addTask;
    RoutineTaskRowActions task;
    std::function<void(const RoutineTimeEntry &)> deleteTimeEntry;
};

// `_RoutineCard`, "routine-card-<id>": the header (flame tile, title with its overtime mark, the
// assignment in the advanced view, the timer control, the menu), the chips row, and the simple
// or the advanced body. It keeps the selected day and the typed day task while the page keeps
// it; it watches its own completions by day and rebuilds only what its inputs change.
class RoutineCard : public QFrame {
public:
    RoutineCard(const ProviderContainer &container, qint64 routineId, RoutineCardActions actions,
                QWidget *parent = nullptr);
    ~RoutineCard() override;

    void setSources(RoutineCardSources sources, const QDate &today);
    // The focus timer's state: the card follows it only where it runs on its routine or its tasks.
    void setTimer(const FocusTimerSnapshot &timer);
    void selectDay(const QDate &day);
    // Builds the advanced body now if it waits. A card keeps a placeholder of about a body's
    // height in its place until the page finds it in or near the view: most of a long list is
    // never looked at, and building every body made opening the page take seconds.
    void showBody();
    // Whether the advanced view shows the placeholder in place of the body.
    bool bodyWaits() const;

    const RoutineCardFacts &facts() const { return _facts; }
    const RoutineCardSources &sources() const { return _sources; }

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void _buildHeader();
    QWidget *_buildAdvancedBody();
    QWidget *_buildDayBox(bool repetitions);
    // Draws again what the inputs change; with unchanged sources, nothing when the facts stay.
    void _render(bool sourcesChanged);
    void _showPlaceholder();
    void _showBody(QWidget *body);
    void _dropPlaceholder();
    void _renderHeader();
    void _colourTitle();
    void _renderChips();
    void _renderAdvanced();
    void _renderDayBox();
    void _renderTasks();
    void _renderRecords();
    void _submitDayTask();

    const ProviderContainer &_container;
    const qint64 _routineId;
    RoutineCardActions _actions;
    RoutineCardSources _sources;
    QDate _today;
    FocusTimerSnapshot _timer;
    std::optional<qint64> _runningTaskId;
    WatchedValue<std::map<QString, qint64>> _counts;
    std::optional<std::map<QString, qint64>> _shownCounts; // the counts the facts were last worked out from
    std::optional<QDate> _selected;
    std::set<QString> _openRecordSections;
    bool _addingTask = false;
    bool _rendered = false;
    bool _shownLoading = false;
    RoutineCardFacts _facts;

    ElidedLabel *_title = nullptr;
    QWidget *_overtime = nullptr;
    std::optional<bool> _shownRunning; // whether the timer controls show it running, unset before the first
    std::optional<OvertimeSignal> _shownOvertime; // the warning's signal, none while not over time
    // The chips row as last built, by key and text; unset before the first build.
    std::optional<std::vector<std::pair<QString, QString>>> _shownChips;
    QVBoxLayout *_titleColumn;
    RoutineAssignmentDropdown *_assignment;
    OrvelIconButton *_denseTimer;
    QPushButton *_fullTimer;
    QToolButton *_menu;
    QWidget *_chips;
    QStackedWidget *_bodies;
    RoutineSimpleBody *_simple;
    QWidget *_advanced = nullptr; // built when the advanced view first shows in or near the view
    QWidget *_placeholder = nullptr;
    bool _bodyWanted = false;
    QWidget *_pills = nullptr;
    std::vector<QLabel *> _statValues; // active days, repetitions, total time, day tasks
    RoutineCompletionProgress *_progress = nullptr;
    RoutineHeatmap *_heatmap = nullptr;
    QWidget *_dayBox = nullptr;
    std::optional<bool> _dayBoxRepetitions; // whether the day box was built with repetition buttons
    QLabel *_selectedDate = nullptr;
    QLabel *_selectedSummary = nullptr;
    OrvelIconButton *_removeRepetition = nullptr;
    QLabel *_dayCount = nullptr;
    QLineEdit *_taskField = nullptr;
    OrvelIconButton *_taskAdd = nullptr;
    BusyCircle *_taskBusy = nullptr;
    QWidget *_tasks = nullptr;
    QWidget *_records = nullptr;
    QProgressBar *_countsLoading = nullptr;
};

} // namespace orvel
