/*
 * Hosts the list that paints the task tree and connects it to the page: a new build goes into the
 * model, clicks and drops come back as page actions, and string keys are turned into rectangles.
 * The private implementation keeps the reader's place by taking an anchor before the rows change
 * and applying it after the list has taken the change in. It also floats one subtask input bar
 * over the row it belongs to and brings a highlighted task into view once per highlight. Bar and
 * highlight both depend on the current rows, so they are settled after the model and the scroll
 * position.
 */
#include "features/tasks/tree/task_tree_view.h"

#include "features/tasks/tree/task_row_assignment_menu.h"
#include "features/tasks/tree/task_row_inline_subtask_bar.h"
#include "features/tasks/tree/task_tree_list_view.h"
#include "features/tasks/page/tasks_page_layout.h"

#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Share of the viewport's free height left above a highlighted row: 0 would put it at the top
// edge, 1 at the bottom edge.
constexpr double kTaskTreeHighlightAlignment = 0.35;
constexpr int kTaskTreeMenuOffset = 4;

// The prefixes of a task row's keys and the part each names.
struct TaskTreeKeyPart {
    QString prefix;
    TaskRowControl control;
};
// Each prefix keeps its trailing dash and is compared whole, so "task-subtask-progress-12" yields
// "task-subtask-progress-" and cannot be taken for "task-subtask-".
const TaskTreeKeyPart kTaskTreeKeyParts[] = {
    {u"task-grid-drag-"_s, TaskRowControl::handle},
    {u"task-checkbox-"_s, TaskRowControl::checkbox},
    {u"task-title-"_s, TaskRowControl::title},
    {u"task-prioritize-"_s, TaskRowControl::prioritize},
    {u"task-edit-"_s, TaskRowControl::edit},
    {u"task-subtask-"_s, TaskRowControl::subtask},
    {u"task-defer-"_s, TaskRowControl::defer},
    {u"task-timer-"_s, TaskRowControl::timer},
    {u"task-delete-"_s, TaskRowControl::remove},
    {u"task-created-"_s, TaskRowControl::created},
    {u"task-routine-date-"_s, TaskRowControl::routineDay},
    {u"task-due-"_s, TaskRowControl::planned},
    {u"task-overtime-"_s, TaskRowControl::overtime},
    {u"task-category-"_s, TaskRowControl::chip},
    {u"task-assignment-name-"_s, TaskRowControl::assignmentName},
    {u"task-subtask-progress-"_s, TaskRowControl::progress},
};

// Calls an action if the page supplied one. Calling an empty std::function throws, so the check
// lets a page leave actions unset.
template <typename... Args, typename F>
void callTaskTreeAction(const F &action, Args &&...args)
{
    if (action)
        action(std::forward<Args>(args)...);
}

} // namespace

class TaskTreeView::Impl {
public:
    Impl(TaskTreeView *owner, TaskTreeActions actions, WorkerPool &workers);

    // Where the reader is: the first row in view, by what it shows, and how far it is scrolled.
    struct Anchor {
        // At most one of the task id and the header key is set; with neither, restoring falls back
        // to the raw scroll value.
        std::optional<qint64> taskId;
        QString headerKey;
        // Top of the anchored row in viewport coordinates, negative when the row is partly
        // scrolled out above.
        int offset = 0;
        int value = 0;
    };
    Anchor captureAnchor() const;
    void restoreAnchor(const Anchor &anchor);
    void nameList(bool twoColumn);
    void onResized();
    void syncInlineBar();
    void placeInlineBar();
    void tryHighlightScroll();
    void onTaskControl(const TaskRowFacts &facts, TaskRowControl control, Qt::MouseButton button, QPoint global);
    void onHeaderControl(int sectionIndex, TaskSectionHeaderControl control);
    void openAssignmentMenu(const TaskRowFacts &facts);
    std::optional<int> headerRowOfCategory(qint64 categoryId) const;
    QRect controlRect(const QString &key) const;

    TaskTreeView *owner;
    TaskTreeActions actions;
    TaskTreeModel *model;
    TaskTreeListView *list;
    // A child of the list's viewport, created on demand. The QPointer turns null if Qt destroys
    // the bar together with its parent.
    QPointer<TaskRowInlineSubtaskBar> bar;
    std::optional<qint64> highlightId;
    // The highlight already scrolled to. While it equals the wanted id, later builds and resizes
    // leave the reader's scroll position alone.
    std::optional<qint64> handledHighlightId;
};

TaskTreeView::Impl::Impl(TaskTreeView *owner, TaskTreeActions actions, WorkerPool &workers)
    : owner(owner), actions(std::move(actions))
{
    model = new TaskTreeModel(workers);
    list = new TaskTreeListView(model, owner);
    // The list needs the model at construction, so the model starts without a parent and is handed
    // to the list here, which then owns it.
    model->setParent(list); // outlives the list's own clean-up
    list->setObjectName(u"desktop-task-flat-list"_s);
    auto *column = new QVBoxLayout(owner);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(list);
    // These callbacks capture this object, which is gone before the list is, so the view's
    // destructor clears them. The drop handlers spell out this->actions because the constructor
    // parameter of the same name hides the member and has already been moved from.
    list->setCallbacks({
        .taskControl = [this](const TaskRowFacts &facts, TaskRowControl control, Qt::MouseButton button,
                              QPoint global) { onTaskControl(facts, control, button, global); },
        .headerControl = [this](int section, TaskSectionHeaderControl control) { onHeaderControl(section, control); },
        .taskDrop = [this](const TaskReorderDragData &dragged,
                           const TaskReorderDragData &target) { callTaskTreeAction(this->actions.reorderTask, dragged, target); },
        .groupDrop = [this](const TaskGroupReorderDragData &dropped,
                            const TaskGroupReorderDragData &target) { callTaskTreeAction(this->actions.reorderGroup, dropped, target); },
        .geometryChanged = [this] { placeInlineBar(); },
        .resized = [this] { onResized(); },
    });
}

TaskTreeView::Impl::Anchor TaskTreeView::Impl::captureAnchor() const
{
    // The returned anchor is usable at each early exit: it then holds just the scroll value. At
    // value 0 that keeps the list at the very top even if new rows appear above the old first one.
    Anchor anchor;
    anchor.value = list->verticalScrollBar()->value();
    // Rows never laid out were never seen; placing them only to find the top one costs a layout.
    if (anchor.value == 0 || !list->isLaidOut())
        return anchor;
    const QModelIndex top = list->indexAt(QPoint(1, 1));
    if (!top.isValid())
        return anchor;
    const TaskTreeModel::Entry &entry = model->entry(top.row());
    if (entry.header)
        anchor.headerKey = top.data(TaskTreeView::keyRole).toString();
    else
        anchor.taskId = model->cell(top.row(), 0).task->id();
    // In the two-column layout the row is remembered by its first cell, and restoring looks up
    // whichever row holds that task afterwards.
    anchor.offset = list->visualRect(top).top();
    return anchor;
}

void TaskTreeView::Impl::restoreAnchor(const Anchor &anchor)
{
    QScrollBar *scroll = list->verticalScrollBar();
    std::optional<int> row;
    if (anchor.taskId) {
        if (const auto found = model->locate(*anchor.taskId))
            row = found->first;
    } else if (!anchor.headerKey.isEmpty()) {
        for (int candidate = 0; candidate < model->rowCount() && !row; ++candidate)
            if (model->entry(candidate).header &&
                model->index(candidate).data(TaskTreeView::keyRole).toString() == anchor.headerKey)
                row = candidate;
    }
    // The anchored task or section is no longer shown, or no row was recorded, so the old scroll
    // value is the best guess; the scroll bar clamps it to its range.
    if (!row) {
        scroll->setValue(anchor.value);
        return;
    }
    const QRect rect = list->visualRect(model->index(*row));
    // Shifts the scroll by the distance the row has moved. With the scroll at 500, the row now at
    // 150 and an offset of -10, the new value is 660, which puts the row back at -10.
    scroll->setValue(scroll->value() + rect.top() - anchor.offset);
}

void TaskTreeView::Impl::nameList(bool twoColumn)
{
    list->setObjectName(twoColumn ? u"desktop-task-two-column-list"_s : u"desktop-task-flat-list"_s);
}

void TaskTreeView::Impl::onResized()
{
    const bool twoColumn = usesTwoColumnTaskLayout(owner->width(), owner->height());
    // Rows are laid out anew only when the size crosses the layout threshold. The anchor has to be
    // taken before the switch, since row numbers mean something else after it.
    if (twoColumn != model->isTwoColumn()) {
        const Anchor anchor = captureAnchor();
        model->setTwoColumn(twoColumn);
        list->afterBuild();
        nameList(twoColumn);
        restoreAnchor(anchor);
        placeInlineBar();
    }
    // Runs on plain resizes too, because a highlight requested while the list was hidden is still
    // waiting for its scroll.
    tryHighlightScroll();
}

void TaskTreeView::Impl::syncInlineBar()
{
    // Brings the bar in line with the task named by the context: a bar for another task, or for
    // one without a row, is dropped, a matching bar gets the fresh task, and a missing bar is
    // created.
    const std::optional<qint64> id = model->context().inlineSubtaskTaskId;
    const auto found = id ? model->locate(*id) : std::nullopt;
    if (bar && (!found || bar->task().id() != id)) {
        // The bar may be what asked for this build (its close button): let it finish first.
        bar->hide();
        bar->deleteLater();
        // Deletion is deferred, so the pointer would still be set below; clearing it now keeps the
        // dying bar from being given the next task.
        bar = nullptr;
    }
    if (!found)
        return;
    const Task &task = *model->facts(found->first, found->second).task;
    if (bar) {
        bar->setTask(task);
        return;
    }
    // Parented to the viewport so that row geometry, which is in viewport coordinates, can be
    // applied to the bar directly.
    bar = new TaskRowInlineSubtaskBar(
        task,
        [this](const Task &parent, const QString &title, TaskRowInlineSubtaskBar::Done done) {
            if (actions.submitSubtask)
                actions.submitSubtask(parent, title, std::move(done));
        },
        [this](const Task &parent) { callTaskTreeAction(actions.toggleSubtaskInput, parent); }, list->viewport());
    placeInlineBar();
    bar->show();
    // Focus is taken just on creation; a rebuild with the bar already open returns earlier and
    // leaves the focus where it is.
    bar->field()->setFocus();
}

void TaskTreeView::Impl::placeInlineBar()
{
    if (!bar)
        return;
    // Runs on geometry changes as well as on builds. An unlocated task or an empty rectangle hides
    // the bar without destroying it, so it can come back once there is room for it again.
    const auto found = bar->task().id() ? model->locate(*bar->task().id()) : std::nullopt;
    const QRect rect = found ? list->taskGeometry(found->first, found->second).inlineBar : QRect();
    if (rect.isEmpty()) {
        bar->hide();
        return;
    }
    bar->setGeometry(rect);
    bar->show();
}

void TaskTreeView::Impl::tryHighlightScroll()
{
    // Leaving early here or below does not mark the highlight as handled, so the next build or
    // resize tries again.
    if (!highlightId || handledHighlightId == highlightId || !list->isVisible())
        return;
    const auto found = model->locate(*highlightId);
    if (!found)
        return;
    // The exact place of every row is known, so the row goes straight to its place.
    const TaskRowGeometry g = list->taskGeometry(found->first, found->second);
    QScrollBar *scroll = list->verticalScrollBar();
    const int viewport = list->viewport()->height();
    // With the scroll at 200, a viewport 800 high and a cell 40 high at top 1000, the target is
    // 200 + 1000 - 266 = 934, which leaves the cell 266 below the top edge. Rows near either end
    // of the list stop at the scroll limits.
    const int target =
        scroll->value() + g.cell.top() - int(std::lround(kTaskTreeHighlightAlignment * (viewport - g.cell.height())));
    scroll->setValue(std::clamp(target, scroll->minimum(), scroll->maximum()));
    handledHighlightId = highlightId;
}

void TaskTreeView::Impl::onTaskControl(const TaskRowFacts &facts, TaskRowControl control, Qt::MouseButton button,
                                       QPoint global)
{
    // A copy: an action may hand the list a new build before it returns.
    const Task task = *facts.task;
    // The empty part of a row, the inline bar and the progress display react to neither button.
    const bool onBox = control != TaskRowControl::none && control != TaskRowControl::inlineBar &&
                       control != TaskRowControl::progress;
    if (button == Qt::RightButton) {
        if (onBox)
            callTaskTreeAction(actions.contextMenu, task, global);
        return;
    }
    if (button != Qt::LeftButton || !onBox)
        return;
    switch (control) {
    case TaskRowControl::handle:
        return; // the list drags and focuses it
    case TaskRowControl::checkbox:
        return callTaskTreeAction(actions.toggle, task);
    case TaskRowControl::prioritize:
        return callTaskTreeAction(actions.togglePrioritized, task);
    case TaskRowControl::edit:
        return callTaskTreeAction(actions.edit, task);
    case TaskRowControl::subtask:
        return callTaskTreeAction(actions.toggleSubtaskInput, task);
    case TaskRowControl::defer:
        // The control can be hit while deferring is not possible, so the row's facts decide, and a
        // refused click does not fall through to opening the task.
        if (facts.canDefer)
            callTaskTreeAction(actions.defer, task);
        return;
    case TaskRowControl::timer:
        return callTaskTreeAction(actions.toggleTimer, task);
    case TaskRowControl::remove:
        return callTaskTreeAction(actions.remove, task);
    case TaskRowControl::chip:
        return openAssignmentMenu(facts);
    // The title, dates, overtime and assignment name have no action of their own and open the
    // task.
    default:
        return callTaskTreeAction(actions.open, task);
    }
}

void TaskTreeView::Impl::onHeaderControl(int sectionIndex, TaskSectionHeaderControl control)
{
    const std::optional<int> row = model->rowOfSection(sectionIndex);
    if (control != TaskSectionHeaderControl::defer || !row)
        return;
    const TaskSectionHeaderFacts &header = model->headerFacts(*row);
    // The section is passed as a copy, so it stays valid if the action replaces the build it came
    // from.
    if (header.showDefer && header.deferEnabled)
        callTaskTreeAction(actions.deferCategory, TaskCategorySection(model->build()->sections[std::size_t(sectionIndex)].section));
}

void TaskTreeView::Impl::openAssignmentMenu(const TaskRowFacts &facts)
{
    const auto found = model->locate(facts.id());
    if (!found)
        return;
    const QRect chip = list->taskGeometry(found->first, found->second).chip;
    // popup() returns at once and the build may change while the menu is open, so the handler
    // holds its own copy of the task.
    const Task task = *facts.task;
    QMenu *menu = createTaskAssignmentMenu(task, model->context().categories, model->context().platforms, list,
                                           [this, task](const QString &value) {
                                               callTaskTreeAction(actions.assignmentChanged, task, value);
                                           });
    // QRect::bottom() is the last row of pixels inside the chip, hence the 1: a chip at top 100
    // and 20 high ends at 119, and the menu opens at 124.
    menu->popup(list->viewport()->mapToGlobal(QPoint(chip.left(), chip.bottom() + 1 + kTaskTreeMenuOffset)));
}

std::optional<int> TaskTreeView::Impl::headerRowOfCategory(qint64 categoryId) const
{
    for (int row = 0; row < model->rowCount(); ++row) {
        if (!model->entry(row).header)
            continue;
        // Sections without a category are passed over. The build is read just for existing rows,
        // so an empty model is fine here.
        const std::optional<Category> &category =
            model->build()->sections[std::size_t(model->entry(row).sectionIndex)].section.category;
        if (category && category->id() == categoryId)
            return row;
    }
    return std::nullopt;
}

QRect TaskTreeView::Impl::controlRect(const QString &key) const
{
    const QRect viewport = list->viewport()->rect();
    // A rectangle that touches the viewport is returned whole, not clipped; one entirely outside
    // counts as not shown.
    const auto inView = [&](const QRect &rect) { return rect.isEmpty() || !rect.intersects(viewport) ? QRect() : rect; };
    if (!model->build())
        return {};
    // Section keys are compared whole with the key the model reports, so they must be handled
    // before the numeric split below.
    if (key.startsWith(u"desktop-task-section-"_s)) {
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->entry(row).header && model->index(row).data(TaskTreeView::keyRole).toString() == key)
                return inView(list->headerGeometry(row).box);
        return {};
    }
    // Splits at the last dash: "task-checkbox-12" gives "task-checkbox-" and 12. A key whose tail
    // is not a number matches nothing.
    const qsizetype dash = key.lastIndexOf(u'-');
    const QString prefix = key.left(dash + 1);
    bool ok = false;
    const qint64 id = key.mid(dash + 1).toLongLong(&ok);
    if (!ok)
        return {};
    // The number in these keys is a category id, so they are resolved before it is looked up as a
    // task id.
    if (prefix == u"desktop-task-group-reorder-"_s || prefix == u"desktop-task-group-defer-"_s) {
        const std::optional<int> row = headerRowOfCategory(id);
        if (!row)
            return {};
        const TaskSectionHeaderGeometry g = list->headerGeometry(*row);
        return inView(prefix == u"desktop-task-group-defer-"_s ? g.defer : g.handle);
    }
    const auto found = model->locate(id);
    if (!found)
        return {};
    if (prefix == u"subtask-input-"_s || prefix == u"subtask-submit-"_s) {
        if (!bar || !bar->isVisible() || bar->task().id() != id)
            return {};
        // The bar's parts are real widgets, unlike the painted controls, so their place is mapped
        // from the widget into the viewport.
        QWidget *part = prefix == u"subtask-input-"_s ? static_cast<QWidget *>(bar->field()) : bar->submitButton();
        return inView(QRect(part->mapTo(list->viewport(), QPoint(0, 0)), part->size()));
    }
    const TaskRowGeometry g = list->taskGeometry(found->first, found->second);
    if (prefix == u"task-tree-"_s)
        return inView(g.cell);
    if (prefix == u"calendar-highlight-task-"_s)
        return model->facts(found->first, found->second).highlighted ? inView(g.frame) : QRect();
    for (const TaskTreeKeyPart &part : kTaskTreeKeyParts)
        if (part.prefix == prefix)
            return inView(g.rectOf(part.control));
    return {};
}

TaskTreeView::TaskTreeView(TaskTreeActions actions, WorkerPool &workers, QWidget *parent)
    : QWidget(parent), _impl(std::make_unique<Impl>(this, std::move(actions), workers))
{
}

TaskTreeView::~TaskTreeView()
{
    // The list and the bar callTaskTreeAction back into the state that goes away with this object.
    _impl->list->setCallbacks({});
    delete _impl->bar.data();
}

void TaskTreeView::setBuild(std::shared_ptr<const TaskTreeBuild> build, TaskTreeRowContext context)
{
    // Taken before the model changes, while the rows still match what the reader sees. The list
    // must process the build before the anchor is restored, because that step asks it for row
    // positions.
    const Impl::Anchor anchor = _impl->captureAnchor();
    const bool twoColumn = usesTwoColumnTaskLayout(width(), height());
    _impl->model->setBuild(std::move(build), std::move(context), twoColumn);
    _impl->list->afterBuild();
    _impl->nameList(twoColumn);
    _impl->restoreAnchor(anchor);
    _impl->syncInlineBar();
    // Needed even when the bar was kept, since giving it a new task does not move it while its row
    // may have shifted.
    _impl->placeInlineBar();
    // Comes last so that a pending highlight wins over the restored scroll position.
    _impl->tryHighlightScroll();
}

void TaskTreeView::setRunningTaskId(std::optional<qint64> taskId) { _impl->model->setRunningTaskId(taskId); }

void TaskTreeView::setHighlightTaskId(std::optional<qint64> taskId)
{
    // Repeating the current id does not scroll again; clearing the highlight and setting the same
    // id does, because the handled mark is reset.
    if (taskId == _impl->highlightId)
        return;
    _impl->highlightId = taskId;
    _impl->handledHighlightId.reset();
    _impl->tryHighlightScroll();
}

bool TaskTreeView::isTwoColumn() const { return _impl->model->isTwoColumn(); }

QAbstractItemView *TaskTreeView::itemView() const { return _impl->list; }

QRect TaskTreeView::controlRect(const QString &key) const { return _impl->controlRect(key); }

void TaskTreeView::scrollToTask(qint64 taskId)
{
    // A task without a row is ignored. EnsureVisible leaves the scroll alone if the row is already
    // in view, unlike the fixed placement used for highlights.
    if (const auto found = _impl->model->locate(taskId))
        _impl->list->scrollTo(_impl->model->index(found->first), QAbstractItemView::EnsureVisible);
}

} // namespace orvel
