/*
 * Runs the multi-step flows that edit, archive, convert, create and tag tasks. Each flow wraps its
 * answer so that it can be given once, refuses unsuitable tasks, loads what its dialogs need, and
 * chains the dialogs through callbacks until one command runs. State shared between callbacks
 * lives in shared pointers, the widget is held through a QPointer and the container through a
 * plain pointer, so the container must outlive every open flow. Errors thrown inside a guarded
 * step become the answer's text.
 */
#include "features/tasks/dialogs/task_planning_actions.h"

#include "providers/command_providers.h"
#include "providers/read_models/task_read_model_providers.h"
#include "application/common/store_rule_executor.h"
#include "core/errors/errors.h"
#include "domain/models/task.h"
#include "features/tasks/dialogs/task_edit_dialog.h"
#include "features/shared/planner/task_confirmation.h"
#include "features/tasks/dialogs/task_planning_actions_loading.h"
#include "features/tasks/recurrence/task_recurrence_editor.h"
#include "features/tasks/dialogs/task_tag_selector.h"

#include <QPointer>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using TaskPlanningMessage = std::optional<QString>;

QString taskPlanningMissingIdText() { return u"Görev kimliği bulunamadı."_s; }

// What a flow answers for an error thrown outside its command: the text the tag and
// recurrence commands would show for it.
QString taskPlanningThrownText(const std::exception_ptr &error)
{
    // Only the message is passed on; the code given here stays inside the failure.
    return storeRuleFailure(u"task_organization_error"_s, error).message;
}

// The flow's answer, given at most once however its steps end.
PlanningAnswer taskPlanningOnce(PlanningAnswer answer)
{
    // std::function copies its closure, and the flows copy the answer into many callbacks. The
    // flag is therefore shared: a plain bool would give each copy its own "once".
    return [answer = std::move(answer), spent = std::make_shared<bool>(false)](TaskPlanningMessage message) {
        if (*spent)
            return;
        *spent = true;
        // The flag is already set at this point. If the caller's callback throws inside a guarded
        // step, the error text that taskPlanningGuarded then sends is dropped instead of arriving
        // as a second answer.
        answer(std::move(message));
    };
}

// Runs one step of a flow that turns what it throws into the flow's answer.
template <class Step>
void taskPlanningGuarded(const PlanningAnswer &answer, Step &&step)
{
    // Catches only what the step throws before it returns. A callback left behind for a dialog or
    // a provider runs outside this try, which is why the join callbacks and the scope callback
    // open a guard of their own.
    try {
        step();
    } catch (...) {
        answer(taskPlanningThrownText(std::current_exception()));
    }
}

using RecurrenceCommit = std::function<TaskPlanningMessage(const TaskRecurrenceEditorResult &)>;

// The part the convert and create flows share: load the assignment targets, open the recurrence
// editor over `view` with them and answer with what `commit` makes of its result. Nothing is
// answered for a view that is gone before the editor opens, or a cancelled editor; with
// `viewMustOutliveEditor` also nothing for a view gone when the editor closes.
void editRecurrenceWithTargets(const QPointer<QWidget> &view, const ProviderContainer &container,
                               const PlanningAnswer &answer, TaskRecurrenceEditorInputs inputs,
                               bool viewMustOutliveEditor, RecurrenceCommit commit)
{
    // The lambda is mutable because it completes its own copy of `inputs` with the loaded targets
    // before the editor opens.
    loadTaskAssignmentTargets(container, [=](std::function<TaskAssignmentTargets()> read) mutable {
        taskPlanningGuarded(answer, [&] {
            // Throws the error a load ended with. It is read before the view is tested, so a load
            // error is answered even when the view is gone.
            const TaskAssignmentTargets targets = read();
            if (!view) {
                answer(std::nullopt);
                return;
            }
            inputs.categories = targets.categories;
            inputs.platforms = targets.platforms;
            showTaskRecurrenceEditor(view, inputs, [=](std::optional<TaskRecurrenceEditorResult> result) {
                // A conversion passes true for the flag and is dropped with its view; a creation
                // passes false, so a result the user confirmed is still committed.
                if (!result || (viewMustOutliveEditor && !view)) {
                    answer(std::nullopt);
                    return;
                }
                // The commit's message is the flow's answer: empty on success, otherwise the text
                // to show.
                answer(commit(*result));
            });
        });
    });
}

} // namespace

void editTaskWithPlanning(QWidget *context, const ProviderContainer &container, const Task &task, PlanningAnswer answer)
{
    // Wrapped before the first exit, so every path below, and every callback that copies `answer`,
    // shares the one-time flag.
    answer = taskPlanningOnce(std::move(answer));
    if (!task.id()) {
        answer(taskPlanningMissingIdText());
        return;
    }
    // The callbacks copy this pointer. Capturing the reference by value would try to copy the
    // container itself.
    const ProviderContainer *const providers = &container;
    // Turns null when the widget is destroyed, so callbacks test it before they open the next
    // dialog over it.
    const QPointer<QWidget> view = context;
    if (!task.recurrenceSeriesId()) {
        // The task is captured by value because the caller's reference need not last until the
        // dialog closes. The same copy later goes to the command as the state before the edit.
        showTaskEditDialog(context, task, [providers, view, answer, task](std::optional<Task> edited) {
            if (!edited || !view) {
                answer(std::nullopt);
                return;
            }
            answer(commandFailureMessage(providers->read(taskCommandsProvider)->update(*edited, task)));
        });
        return;
    }
    taskPlanningGuarded(answer, [&] {
        using Series = AsyncValue<std::optional<TaskRecurrenceSeries>>;
        // The two loads finish independently, so each writes into a shared slot and the join reads
        // both. Until a load has settled its slot holds no usable value, and only the join may
        // look at it.
        const auto series = std::make_shared<Series>();
        const auto targets = std::make_shared<std::function<TaskAssignmentTargets()>>();
        const auto join = TaskPlanningJoin::create([=] {
            taskPlanningGuarded(answer, [&] {
                // Reading a load that ended in an error throws, and the guard answers with that
                // error. Both slots are read before the checks below, so a failed load is reported
                // ahead of a missing series.
                const std::optional<TaskRecurrenceSeries> found = series->value();
                const TaskAssignmentTargets assignable = (*targets)();
                if (!found) {
                    answer(u"Tekrar serisi bulunamadı."_s);
                    return;
                }
                if (!view) {
                    answer(std::nullopt);
                    return;
                }
                // Schedule and template come from the series, not from the occurrence that was
                // clicked; the occurrence only supplies the default start day, with the current
                // time as the fallback.
                const TaskRecurrenceEditorInputs inputs{
                    .categories = assignable.categories,
                    .platforms = assignable.platforms,
                    .defaultStartDay = task.recurrenceOccurrenceDate().value_or(Instant::now()),
                    .initialSchedule = found->schedule(),
                    .initialTemplate = found->taskTemplate(),
                };
                showTaskRecurrenceEditor(view, inputs, [=](std::optional<TaskRecurrenceEditorResult> edited) {
                    if (!edited || !view) {
                        answer(std::nullopt);
                        return;
                    }
                    // The scope is asked after the editor, so the editor's result is kept in this
                    // callback until the user picks how far it reaches.
                    showRecurrenceScopeChooser(view, u"Düzenleme"_s, [=](std::optional<RecurrenceEditScope> scope) {
                        if (!scope) {
                            answer(std::nullopt);
                            return;
                        }
                        taskPlanningGuarded(answer, [&] {
                            const std::optional<Instant> &day = task.recurrenceOccurrenceDate();
                            // A changed rule must still produce the occurrence being edited. If
                            // that day is the 6th and the new rule yields the 7th and the 14th,
                            // the range from the 6th to the 6th is empty and the edit is refused.
                            // A single-occurrence edit skips the test because its schedule is not
                            // sent, and a task without an occurrence day has nothing to test.
                            if (*scope != RecurrenceEditScope::single && day
                                && edited->schedule.occurrencesInRange(*day, *day, 1).empty()) {
                                answer(u"Yeni tekrar kuralı, düzenlenen oluşum gününü içermeli."_s);
                                return;
                            }
                            // For a single occurrence the schedule stays empty, so whatever the
                            // user changed in the rule is left out and only the template reaches
                            // the command.
                            const std::optional<RecurrenceSchedule> schedule =
                                *scope == RecurrenceEditScope::single ? std::nullopt
                                                                      : std::optional(edited->schedule);
                            answer(commandFailureMessage(providers->read(taskRecurrenceCommandsProvider)
                                                             ->update(*task.id(), schedule, *scope,
                                                                      edited->taskTemplate)));
                        });
                    });
                });
            });
        });
        // The callback may run at once if the provider has already settled. The join's count then
        // goes from 1 to 2 here and back to 1, not to 0, because the join holds one unit of its
        // own until seal(). Without that unit the join would run before the targets were loaded.
        whenProviderSettled(container, taskRecurrenceSeriesByIdProvider(*task.recurrenceSeriesId()),
                            [series, done = join->part()](const Series &value) {
                                *series = value;
                                // Called after the value is stored, since the last part to finish
                                // runs the join immediately.
                                done();
                            });
        // Stores the reader without calling it, so a load error surfaces inside the join's guard.
        loadTaskAssignmentTargets(container, [targets, done = join->part()](auto read) {
            *targets = std::move(read);
            done();
        });
        // Gives back the join's own unit and must follow the last part(). If both loads have
        // already settled, the editor opens from inside this call.
        join->seal();
    });
}

void archiveTaskWithPlanning(QWidget *context, const ProviderContainer &container, const Task &task,
                             PlanningAnswer answer)
{
    answer = taskPlanningOnce(std::move(answer));
    if (!task.id()) {
        answer(taskPlanningMissingIdText());
        return;
    }
    const qint64 taskId = *task.id();
    // A task outside a series is archived straight away, with no dialog; scope and confirmation
    // concern series only.
    if (!task.recurrenceSeriesId()) {
        answer(commandFailureMessage(container.read(taskCommandsProvider)->archive(taskId)));
        return;
    }
    const ProviderContainer *const providers = &container;
    const QPointer<QWidget> view = context;
    showRecurrenceScopeChooser(context, u"Atlama veya arşivleme"_s, [=](std::optional<RecurrenceEditScope> scope) {
        if (!scope || !view) {
            answer(std::nullopt);
            return;
        }
        // The last branch takes every scope that is neither single nor future, so a new scope
        // value would silently get the whole-series text.
        const QString consequence = *scope == RecurrenceEditScope::single
                                        ? u"Yalnız bu oluşum atlanacak ve sıradaki oluşum açılacak."_s
                                    : *scope == RecurrenceEditScope::future
                                        ? u"Bu oluşum ve sonrasındaki seri durdurulacak."_s
                                        : u"Serinin tamamlanmamış kısmı arşivlenecek. Tamamlanan geçmiş korunacak."_s;
        showTaskConfirmation(view,
                             {.name = u"task-series-archive"_s,
                              .title = u"Tekrarlı görev arşivlensin mi?"_s,
                              .text = consequence,
                              .confirmText = u"Uygula"_s},
                             [=](bool confirmed) {
                                 if (!confirmed) {
                                     answer(std::nullopt);
                                     return;
                                 }
                                 // One command serves all three scopes; the scope passed along
                                 // decides what happens to the series.
                                 answer(commandFailureMessage(
                                     providers->read(taskRecurrenceCommandsProvider)->skip(taskId, *scope)));
                             });
    });
}

void convertTaskToRecurring(QWidget *context, const ProviderContainer &container, const Task &task,
                            PlanningAnswer answer)
{
    answer = taskPlanningOnce(std::move(answer));
    if (!task.id()) {
        answer(taskPlanningMissingIdText());
        return;
    }
    // These refusals repeat the conditions under which the menu offers the conversion, so they
    // also hold for a caller that does not come through the menu. The first one that applies gives
    // the answer.
    if (task.recurrenceSeriesId()) {
        answer(u"Görev zaten bir tekrar serisine bağlı."_s);
        return;
    }
    if (task.parentId()) {
        answer(u"Alt görevler tekrarlı göreve dönüştürülemez."_s);
        return;
    }
    if (task.routineId()) {
        answer(u"Rutin görevleri tekrarlı göreve dönüştürülemez."_s);
        return;
    }
    const ProviderContainer *const providers = &container;
    const QPointer<QWidget> view = context;
    const qint64 taskId = *task.id();
    taskPlanningGuarded(answer, [&] {
        // The same day feeds the derived template and the editor's default, which keeps the two
        // consistent when the task has no planned date.
        const Instant startDay = task.plannedDate().value_or(Instant::now());
        const TaskRecurrenceTemplate derived = TaskRecurrenceTemplate::fromTask(task, startDay);
        editRecurrenceWithTargets(
            view, container, answer,
            {.defaultStartDay = startDay, .initialTemplate = derived, .convertingExistingTask = true}, true,
            [=](const TaskRecurrenceEditorResult &result) {
                return commandFailureMessage(providers->read(taskRecurrenceCommandsProvider)
                                                 ->convert(taskId, result.schedule, result.taskTemplate));
            });
    });
}

void createRecurringTask(QWidget *context, const ProviderContainer &container, PlanningAnswer answer)
{
    answer = taskPlanningOnce(std::move(answer));
    const ProviderContainer *const providers = &container;
    const QPointer<QWidget> view = context;
    taskPlanningGuarded(answer, [&] {
        // No schedule or template is preset, as there is no task to derive them from.
        editRecurrenceWithTargets(view, container, answer, {.defaultStartDay = Instant::now()}, false,
                                  [=](const TaskRecurrenceEditorResult &result) {
                                      return commandFailureMessage(providers->read(taskRecurrenceCommandsProvider)
                                                                       ->create(result.schedule, result.taskTemplate));
                                  });
    });
}

void editTaskTags(QWidget *context, const ProviderContainer &container, const Task &task, PlanningAnswer answer)
{
    answer = taskPlanningOnce(std::move(answer));
    if (!task.id()) {
        answer(taskPlanningMissingIdText());
        return;
    }
    const ProviderContainer *const providers = &container;
    const QPointer<QWidget> view = context;
    const qint64 taskId = *task.id();
    taskPlanningGuarded(answer, [&] {
        using Tags = AsyncValue<std::vector<TaskTag>>;
        const auto all = std::make_shared<Tags>();
        const auto linked = std::make_shared<Tags>();
        const auto join = TaskPlanningJoin::create([=] {
            taskPlanningGuarded(answer, [&] {
                const std::vector<TaskTag> &tags = all->value();
                // Sync ids of the tags already linked to the task; they form the selector's
                // initial selection.
                std::set<QString> selected;
                for (const TaskTag &tag : linked->value())
                    selected.insert(tag.syncId());
                if (!view) {
                    answer(std::nullopt);
                    return;
                }
                // A failed command leaves these operations as a StateError carrying its message
                // and does not end the flow through `answer`.
                TaskTagSelectorOperations operations{
                    .create =
                        [providers](const QString &name) -> std::optional<TaskTag> {
                            const auto created = providers->read(taskOrganizationCommandsProvider)->createTag(name);
                            if (const auto failure = created.failure())
                                throw StateError(failure->message);
                            return created.value();
                        },
                    .merge =
                        [providers](const QString &survivorSyncId, const std::set<QString> &mergedSyncIds) {
                            // The order of arguments flips here: the operation names the survivor
                            // first, the command takes the merged ids first.
                            const auto merged =
                                providers->read(taskOrganizationCommandsProvider)->mergeTags(mergedSyncIds, survivorSyncId);
                            if (const auto failure = merged.failure())
                                throw StateError(failure->message);
                        },
                };
                showTaskTagSelectorDialog(view, std::move(operations), selected, tags,
                                          [=](std::optional<TaskTagSelection> selection) {
                                              // Cancelling only skips the assignment to the task.
                                              // Tags created or merged through the operations
                                              // above went through commands of their own and are
                                              // not undone here.
                                              if (!selection) {
                                                  answer(std::nullopt);
                                                  return;
                                              }
                                              answer(commandFailureMessage(
                                                  providers->read(taskOrganizationCommandsProvider)
                                                      ->setTaskTags(taskId, selection->syncIds)));
                                          });
            });
        });
        // Both loads share one join, in the same pattern as the series edit: take a part, store
        // the value, then report it done.
        whenProviderSettled(container, taskTagsProvider, [all, done = join->part()](const Tags &value) {
            *all = value;
            done();
        });
        whenProviderSettled(container, taskTagsForTaskProvider(taskId), [linked, done = join->part()](const Tags &value) {
            *linked = value;
            done();
        });
        join->seal();
    });
}

} // namespace orvel
