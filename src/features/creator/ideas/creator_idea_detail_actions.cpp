/*
 * Carries out what the user does on an idea's page: switching views, finishing the idea, changing
 * its tasks, running task timers and deleting time entries. The task and time entry writes send a
 * command, let _succeeded show a failure and stop there, and then invalidate the providers that
 * the page watches, so the new data comes back through their callbacks. Finishing an idea and
 * restoring a recovered document also replace _idea at once and render. Dialog callbacks hold a
 * weak pointer to _alive, because a dialog may answer after the page is gone.
 */
#include "features/creator/ideas/creator_idea_detail_page.h"

#include "application/creator/creator_commands.h"
#include "application/creator/creator_production_stage_commands.h"
#include "features/creator/workspace/creator_document_workspace.h"
#include "features/creator/ideas/creator_idea_editor_opening.h"
#include "features/creator/ideas/creator_idea_finishing.h"
#include "features/creator/ideas/creator_idea_task_editor.h"
#include "features/shared/planner/task_confirmation.h"
#include "providers/command_providers.h"
#include "providers/container/provider_container.h"
#include "providers/creator/creator_read_model_providers.h"
#include "providers/focus/focus_timer_providers.h"
#include "services/focus_timer/focus_timer_commands.h"
#include "services/focus_timer/focus_timer_toggle_failure.h"
#include "ui/widgets/snack_bar_overlay.h"

#include <QApplication>
#include <algorithm>
#include <set>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvel {
namespace {

constexpr auto kIdeaPageMessageDuration = 4s;
// The page file compares the limit with a literal 500 and names 50 and 500 in its texts, so a
// change here needs a change there too.
constexpr qint64 kIdeaHistoryStep = 50;
constexpr qint64 kIdeaHistoryMax = 500;

// The task and every task below it, however deep.
std::set<qint64> ideaTaskSubtreeIds(qint64 rootId, const std::vector<CreatorIdeaTask> &tasks)
{
    // Passes repeat until one adds nothing, so the order of the list does not matter. With root 1
    // and the list 3 (below 2), 2 (below 1), the first pass adds 2, the second adds 3 and the
    // third ends the loop. An id already in the set does not count as growth, so even parents that
    // form a circle come to an end.
    std::set<qint64> ids{rootId};
    for (bool grew = true; grew;) {
        grew = false;
        for (const CreatorIdeaTask &task : tasks)
            if (task.id() && task.parentId() && ids.contains(*task.parentId()) && ids.insert(*task.id()).second)
                grew = true;
    }
    return ids;
}

} // namespace

void CreatorIdeaDetailPage::_show(const QString &message)
{
    SnackBarOverlay::of(this).showMessage(message, kIdeaPageMessageDuration);
}

// Shows the failure's message and returns false, so a caller can leave before it invalidates
// anything. The template is defined in this .cpp, so calls from elsewhere could not instantiate
// it.
template <class Result>
bool CreatorIdeaDetailPage::_succeeded(const Result &result)
{
    if (const auto failure = result.failure()) {
        _show(failure->message);
        return false;
    }
    return true;
}

// Follows a successful write. The first two providers are keyed by the idea and need its id; the
// summary, page, statistics and archive are refreshed without one. The metadata and time entry
// providers are not among them, so a write that changes those has to see to them itself.
void CreatorIdeaDetailPage::_invalidateCreatorWorkspace()
{
    if (const std::optional<qint64> id = _idea.id()) {
        _container.invalidate(creatorIdeaDetailProvider(*id));
        _container.invalidate(creatorIdeaTaskSecondsProvider(*id));
    }
    _container.ref().invalidate(creatorWorkspaceSummaryProvider, creatorWorkspacePageProvider, creatorIdeaStatsProvider,
                                creatorArchivedIdeaPageProvider);
}

void CreatorIdeaDetailPage::_recoveryApplied(const CreatorDocumentRecoveryResult &result, bool asCopy)
{
    CreatorCommandInvalidator &invalidator = _container.read(creatorCommandsProvider)->invalidator();
    const std::optional<qint64> ideaId = result.idea.id();
    invalidator.invalidateCreatorData(ideaId);
    if (ideaId)
        invalidator.invalidateCreatorDocument(*ideaId);
    // A recovery saved as a copy leaves the page's own idea, and what it shows, as they were.
    if (asCopy)
        return;
    invalidator.invalidateCreatorTimeHistory();
    // A restore may bring back an earlier title and legacy body; the rest stays the page's own.
    _idea = mergeCreatorIdeaMetadata(_idea, result.idea).copyWith({.markdownBody = result.idea.markdownBody()});
    _render();
}

// True means the caller may go on, also when no workspace exists and there is nothing to store. On
// false the message is already on screen and the caller must leave the editor in place.
bool CreatorIdeaDetailPage::_flushNativeEditor()
{
    if (!_workspace)
        return true;
    const bool flushed = _workspace->flush();
    if (!flushed)
        _show(u"Önce kaydı tamamlayın. Yazdıklarınız editörde korunuyor."_s);
    return flushed;
}

void CreatorIdeaDetailPage::selectView(View view)
{
    if (view == _view)
        return;
    // The flush comes before the view changes, since leaving the list deletes the editor. When it
    // fails, _view is still the old one, and rendering puts the check marks back after the click
    // has toggled a button.
    if (!_flushNativeEditor()) {
        _render();
        return;
    }
    // Focus leaves the page's child before the widget that holds it is hidden or deleted.
    if (QWidget *focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
    // _renderDocument builds a new workspace on the way back to the list. Writing mode is reported
    // by the workspace, so it ends here; otherwise the header and the time section would stay
    // hidden over the cards.
    if (view != View::list) {
        _dropWorkspace();
        _writingMode = false;
    }
    _view = view;
    _render();
}

void CreatorIdeaDetailPage::_editIdea()
{
    if (!_idea.id())
        return;
    // The stored metadata comes back through the metadata provider the save refreshes.
    const std::weak_ptr<int> alive = _alive;
    openCreatorIdeaEditor(this, _container, _idea, std::nullopt, [this, alive] {
        if (!alive.expired())
            _invalidateCreatorWorkspace();
    });
}

// Completed and published both count as finished. Reopening does not bring back the earlier
// status: an idea with a planned date becomes planned, one without becomes a plain idea.
void CreatorIdeaDetailPage::_toggleIdeaFinished()
{
    const std::optional<qint64> id = _idea.id();
    if (!id)
        return;
    const bool finished = _idea.status() == CreatorContentStatus::completed || _idea.status() == CreatorContentStatus::published;
    if (!finished) {
        // The timer has to stop before the status is saved. A returned text is the reason it could
        // not, and the idea then stays unfinished.
        if (const std::optional<QString> refused = stopCreatorIdeaTimerBeforeFinishing(_container, *id)) {
            _show(*refused);
            return;
        }
    }
    const CreatorContentStatus status = !finished            ? CreatorContentStatus::completed
                                        : _idea.plannedDate() ? CreatorContentStatus::planned
                                                              : CreatorContentStatus::idea;
    // The production stage is cleared in both directions, on finishing and on reopening.
    const CreatorContentIdea next =
        _idea.copyWith({.status = status, .productionStageSyncId = nullptr, .productionStageName = nullptr});
    const auto saved = _container.read(creatorProductionStageCommandsProvider)->saveIdeaMetadata(next, _idea);
    if (!_succeeded(saved))
        return;
    // The merge keeps the page's id, body and creation time and takes the rest from the saved
    // record. It is done here because the invalidation below does not reload the metadata.
    _idea = mergeCreatorIdeaMetadata(_idea, saved.value());
    _invalidateCreatorWorkspace();
    _render();
}

void CreatorIdeaDetailPage::_toggleTaskCompleted(const CreatorIdeaTask &task)
{
    if (!_succeeded(_container.read(creatorCommandsProvider)->updateIdeaTask(task.copyWith({.isCompleted = !task.isCompleted()}))))
        return;
    // _render prefers the override, the last progress the workspace reported, to a count of the
    // tasks. Left in place, it would hide the change just made.
    _progressOverride.reset();
    _invalidateCreatorWorkspace();
}

void CreatorIdeaDetailPage::_toggleTaskTimer(const CreatorIdeaTask &task)
{
    if (!task.id())
        return;
    // Read before the toggle, because the failure's prefix describes the timer as it was when the
    // button was pressed.
    const FocusTimerState atPress = _container.read(focusTimerProvider);
    const auto result = _container.read(focusTimerCommandsProvider)->toggleCreatorTask(task);
    if (const auto failure = result.failure())
        _show(timerToggleFailurePrefix(atPress, TimerTargetType::creatorTask, *task.id()) + failure->message);
    // The seconds are reloaded whether or not the toggle succeeded.
    if (const std::optional<qint64> id = _idea.id())
        _container.invalidate(creatorIdeaTaskSecondsProvider(*id));
}

void CreatorIdeaDetailPage::_handleChecklistAction(const CreatorIdeaTask &task, CreatorChecklistCardAction action)
{
    if (!_idea.id() || !task.id())
        return;
    // A copy, so the helpers below work on one unchanging list even if the detail reloads
    // meanwhile.
    const std::vector<CreatorIdeaTask> tasks = _tasks();
    const std::weak_ptr<int> alive = _alive;
    switch (action) {
    case CreatorChecklistCardAction::edit:
        showCreatorIdeaTaskEditor(this, std::nullopt, task, [this, alive, task](std::optional<CreatorIdeaTaskDraft> draft) {
            if (!draft || alive.expired())
                return;
            // Starts from the task as it was when the editor opened and replaces three fields. A
            // removed date is passed as an explicit null, so that it clears the stored one.
            const CreatorIdeaTask edited = task.copyWith({.title = draft->title,
                                                          .priority = draft->priority,
                                                          .plannedDate = draft->plannedDate ? Nullable<Instant>(*draft->plannedDate)
                                                                                            : Nullable<Instant>(nullptr)});
            if (_succeeded(_container.read(creatorCommandsProvider)->updateIdeaTask(edited)))
                _invalidateCreatorWorkspace();
        });
        return;
    case CreatorChecklistCardAction::addSubtask:
        _addSubtask(task, tasks);
        return;
    case CreatorChecklistCardAction::moveUp:
        _moveTask(task, tasks, -1);
        return;
    case CreatorChecklistCardAction::moveDown:
        _moveTask(task, tasks, 1);
        return;
    case CreatorChecklistCardAction::deleteTask:
        _deleteTask(task, tasks);
        return;
    }
}

// Opens the editor with the parent's priority and planned date and places the new task after its
// last direct child.
void CreatorIdeaDetailPage::_addSubtask(const CreatorIdeaTask &task, const std::vector<CreatorIdeaTask> &tasks)
{
    const CreatorIdeaTaskDraft defaults{.title = {}, .priority = task.priority(), .plannedDate = task.plannedDate()};
    // The highest order among the direct children plus one, or 1 for the first child: children at
    // 1 and 2.5 give 3.5. Deeper descendants do not count.
    std::optional<double> lastChild;
    for (const CreatorIdeaTask &candidate : tasks)
        if (candidate.parentId() == task.id())
            lastChild = std::max(lastChild.value_or(candidate.sortOrder()), candidate.sortOrder());
    const double sortOrder = lastChild ? *lastChild + 1 : 1;
    const std::weak_ptr<int> alive = _alive;
    showCreatorIdeaTaskEditor(this, defaults, std::nullopt,
                              [this, alive, parentId = task.id(), sortOrder](std::optional<CreatorIdeaTaskDraft> draft) {
                                  if (!draft || alive.expired() || !_idea.id())
                                      return;
                                  const CreatorIdeaTask created({.ideaId = *_idea.id(),
                                                                 .parentId = parentId,
                                                                 .title = draft->title,
                                                                 .isCompleted = false,
                                                                 .sortOrder = sortOrder,
                                                                 .createdAt = Instant::now(),
                                                                 .blockType = CreatorIdeaBlockType::todo,
                                                                 .priority = draft->priority,
                                                                 .plannedDate = draft->plannedDate});
                                  if (_succeeded(_container.read(creatorCommandsProvider)->createIdeaTask(created)))
                                      _invalidateCreatorWorkspace();
                              });
}

// Swaps the task with its neighbour under the same parent, -1 for up and 1 for down. With siblings
// 4, 7, 9, moving 9 up takes it from index 2 to 1 and gives 4, 9, 7.
void CreatorIdeaDetailPage::_moveTask(const CreatorIdeaTask &task, const std::vector<CreatorIdeaTask> &tasks, int step)
{
    std::vector<CreatorIdeaTask> siblings;
    // Tasks at the top have no parent, and two empty parents compare equal, so they form one
    // group. A task without an id is left out, as the order is sent as ids.
    for (const CreatorIdeaTask &candidate : tasks)
        if (candidate.id() && candidate.parentId() == task.parentId())
            siblings.push_back(candidate);
    std::ranges::stable_sort(siblings, [](const CreatorIdeaTask &a, const CreatorIdeaTask &b) {
        return compareCreatorIdeaTaskOrder(a, b) < 0;
    });
    const auto found = std::ranges::find(siblings, task.id(), &CreatorIdeaTask::id);
    if (found == siblings.end())
        return;
    const auto from = std::size_t(found - siblings.begin());
    // Signed, so that moving the first task up gives -1 and returns below instead of wrapping to a
    // huge index.
    const auto target = qint64(from) + step;
    if (target < 0 || target >= qint64(siblings.size()))
        return;
    std::vector<qint64> previous;
    for (const CreatorIdeaTask &sibling : siblings)
        previous.push_back(*sibling.id());
    std::vector<qint64> ordered = previous;
    std::swap(ordered[from], ordered[std::size_t(target)]);
    // The command gets the order the swap started from as well as the new one. Reading the idea's
    // id here relies on the check in _handleChecklistAction.
    if (_succeeded(_container.read(creatorCommandsProvider)->reorderIdeaTasks(previous, *_idea.id(), ordered, task.parentId())))
        _invalidateCreatorWorkspace();
}

// Runs the callback only after a yes, while the page is alive and its idea has an id, so the
// callbacks passed in may use the page without checking again.
void CreatorIdeaDetailPage::_confirmDeletion(const QString &name, const QString &title, const QString &text,
                                             std::function<void(qint64 ideaId)> confirmed)
{
    const std::weak_ptr<int> alive = _alive;
    showTaskConfirmation(this, {.name = name, .title = title, .text = text, .confirmText = u"Sil"_s},
                         [this, alive, confirmed = std::move(confirmed)](bool yes) {
                             if (yes && !alive.expired() && _idea.id())
                                 confirmed(*_idea.id());
                         });
}

void CreatorIdeaDetailPage::_deleteTask(const CreatorIdeaTask &task, const std::vector<CreatorIdeaTask> &tasks)
{
    const std::optional<qint64> running = _container.controller(focusTimerProvider)->currentState().creatorTaskId();
    // Deleting a task takes its subtasks with it, so a timer running on a descendant blocks the
    // deletion just as one on the task itself does.
    if (running && ideaTaskSubtreeIds(*task.id(), tasks).contains(*running)) {
        _show(u"Kronometresi çalışan madde durdurulmadan silinemez."_s);
        return;
    }
    _confirmDeletion(u"creator-task-delete"_s, u"Maddeyi sil"_s,
                     u"Bu madde ve alt maddeleri kaldırılacak. Kaydedilmiş süre geçmişi içerik fikrinde korunacak."_s,
                     [this, taskId = *task.id()](qint64 ideaId) {
                         if (_succeeded(_container.read(creatorCommandsProvider)->deleteIdeaTask(taskId, ideaId)))
                             _invalidateCreatorWorkspace();
                     });
}

void CreatorIdeaDetailPage::_deleteTimeEntry(const CreatorTimeEntry &entry)
{
    if (!entry.id() || !_idea.id())
        return;
    _confirmDeletion(u"creator-time-entry-delete"_s, u"Süre kaydı silinsin mi?"_s,
                     u"Bu Creator kronometre kaydı kalıcı olarak silinecek."_s, [this, entryId = *entry.id()](qint64 ideaId) {
                         if (!_succeeded(_container.read(creatorCommandsProvider)->deleteTimeEntry(entryId, ideaId)))
                             return;
                         // The key must equal the one _watchEntries uses, idea and limit together,
                         // or the list on screen would not reload.
                         _container.invalidate(creatorIdeaTimeEntriesProvider({.ideaId = ideaId, .count = _historyLimit}));
                         _invalidateCreatorWorkspace();
                     });
}

void CreatorIdeaDetailPage::_loadOlderEntries()
{
    // A limit of 100 becomes 150, and 480 stops at 500.
    _historyLimit = std::clamp<qint64>(_historyLimit + kIdeaHistoryStep, 0, kIdeaHistoryMax);
    // The limit is part of the provider's key, so a larger one needs a new watch before the page
    // is drawn.
    _watchEntries();
    _render();
}

} // namespace orvel
