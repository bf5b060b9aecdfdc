/*
 * Shows the task tree as a scrolling list and adds what a plain list lacks: hover, buttons inside
 * rows, keyboard focus on single controls, and reordering by drag or arrow keys. Points become a
 * `Hit` (row, cell and part), which is good until the next build, while focus and drags are kept
 * as a `Handle` (task id or section index), which `hitOfHandle` looks up again whenever a place is
 * needed. Clicks, key presses and drops end in `_callbacks`; the list never reorders the model
 * itself. After each rebuild `afterBuild` has to run, as it drops stale row numbers and restores
 * the focus.
 */
#include "features/tasks/tree/task_tree_list_view.h"

#include "ui/theme/orvel_theme.h"
#include "features/tasks/tree/task_tree_accessible.h"
#include "features/tasks/tree/task_tree_delegate.h"

#include <QAccessible>
#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>
#include <vector>

namespace orvel {
namespace {

constexpr int kTaskTreeDragStartDistance = 2; // a drag starts as soon as the pressed pointer moves
constexpr int kTaskTreeDropFadeMs = 120;  // a task row's outline
constexpr int kTaskTreeHeaderFadeMs = 100; // a section header's fill
constexpr int kTaskTreeAutoScrollHalf = 22; // half the 44 px square around the pointer
// Divided by the tick length, this turns the overlap with the edge zone into pixels per tick; see
// `_autoScrollStep`.
constexpr double kTaskTreeAutoScrollVelocity = 14;
constexpr int kTaskTreeAutoScrollTickMs = 16;
constexpr int kTaskTreeDragCardWidth = 360;

// The buttons of a task row that the keyboard reaches after its handle, in reading order.
constexpr TaskRowControl kTaskRowFocusableControls[] = {
    TaskRowControl::checkbox, TaskRowControl::prioritize, TaskRowControl::edit,   TaskRowControl::subtask,
    TaskRowControl::defer,    TaskRowControl::timer,      TaskRowControl::remove, TaskRowControl::chip,
};

// What follows the pointer during a drag: the row's title or the group's label on a card.
class TaskTreeDragCard : public QWidget {
public:
    TaskTreeDragCard(QString text, bool group, QWidget *parent) : QWidget(parent), _text(std::move(text)), _group(group)
    {
        // The card lies under the pointer, so it must let mouse events through.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(group ? QStringLiteral("task-group-drag-feedback") : QStringLiteral("task-drag-feedback"));
        const QFontMetrics metrics(font());
        const int height = metrics.height() + 16;
        // Measured on `_text`, since `text` was moved from. A group card leaves its label the full
        // advance plus 2 px after the 12 px insets in `paintEvent`, so it is not elided; a task
        // card is 360 px wide, and a title longer than 336 px is cut with an ellipsis.
        resize(group ? metrics.horizontalAdvance(_text) + 24 + 2 : kTaskTreeDragCardWidth, height + 2);
        auto *shadow = new QGraphicsDropShadowEffect(this);
        shadow->setBlurRadius(group ? 16 : 12);
        shadow->setOffset(0, 3);
        shadow->setColor(QColor(0, 0, 0, 60));
        setGraphicsEffect(shadow);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ThemeColors &colors = OrvelTheme::of(palette()).colors();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(colors.surface);
        painter.setPen(_group ? QPen(colors.outline, 1) : QPen(OrvelTheme::primary(), 1.5));
        // Pulled in by 1 px on each side so that the antialiased outline is not clipped at the
        // widget's edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
        painter.setPen(colors.text);
        const QRect text = rect().adjusted(12, 0, -12, 0);
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                         fontMetrics().elidedText(_text, Qt::ElideRight, text.width()));
    }

private:
    QString _text;
    bool _group;
};

} // namespace

// One press on a handle, from button down to release or Escape. It exists before the pointer has
// moved; `active` turns true in `_startDrag`, and until then nothing is drawn as dragged and a
// release drops nothing.
struct TaskTreeListView::Drag {
    Handle source;
    QPoint press;      // viewport coordinates
    QPoint grabOffset; // from the handle's corner to where it was grabbed
    // The latest pointer position, reused by the auto-scroll ticks, which come without a mouse
    // event.
    QPoint last;
    bool active = false;
    // The press fills `task` for a row handle or `group` for a section handle, never both;
    // `_dropTargetAt` picks the kind of target from them.
    std::optional<TaskReorderDragData> task;
    std::optional<TaskGroupReorderDragData> group;
    // A guarded pointer, because the card is a child of the list and may be deleted along with it.
    QPointer<QWidget> card;
};

TaskTreeListView::TaskTreeListView(TaskTreeModel *model, QWidget *parent) : QListView(parent), _model(model)
{
    // A static initialiser, so the accessibility factory is installed once however many lists are
    // created.
    [[maybe_unused]] static const bool announced = (QAccessible::installFactory(taskTreeListAccessible), true);
    setModel(model);
    setItemDelegate(new TaskTreeDelegate(this));
    // Row heights come from the model row by row, so the list may not take the first height for
    // all.
    setUniformItemSizes(false);
    setSelectionMode(NoSelection);
    setEditTriggers(NoEditTriggers);
    setVerticalScrollMode(ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    // A resize does not lay the list out by itself; `resizeEvent` schedules that when the width
    // has changed.
    setResizeMode(Fixed);
    setLayoutMode(SinglePass);
    setSpacing(0);
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, moves with no button down would not arrive and there would be no hover.
    viewport()->setMouseTracking(true);
    viewport()->setBackgroundRole(QPalette::Window);
    verticalScrollBar()->setSingleStep(24);
    _remeasure();
    _model->setLayoutWidth(viewport()->width());

    _dropFade = new QVariantAnimation(this);
    _dropFade->setStartValue(0.0);
    _dropFade->setEndValue(1.0);
    // Both paint state methods read the current value of the fade, so repainting the target row is
    // enough to show each step.
    connect(_dropFade, &QVariantAnimation::valueChanged, this, [this] {
        if (_dropTarget)
            _updateRow(_dropTarget->row);
    });
    _autoScroll = new QTimer(this);
    _autoScroll->setInterval(kTaskTreeAutoScrollTickMs);
    connect(_autoScroll, &QTimer::timeout, this, [this] { _autoScrollStep(); });
    // Hover and drop target hold row numbers of the old contents, which a reset makes meaningless.
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        _hover = {};
        _dropTarget.reset();
        _laidOut = false;
    });
}

// Defined here, where `Drag` is a complete type, because the `unique_ptr` holding it must be able
// to delete it.
TaskTreeListView::~TaskTreeListView() = default;

void TaskTreeListView::_remeasure()
{
    // The model keeps a plain pointer to the measures. It gets the new ones before the assignment
    // below frees the old, so it is not left pointing at freed memory in between.
    auto measures = std::make_unique<TaskRowMeasures>(font());
    _model->setMeasures(measures.get());
    _measures = std::move(measures);
    scheduleDelayedItemsLayout();
}

TaskRowGeometry TaskTreeListView::taskGeometry(int row, int cell, const QRect &rowRect) const
{
    return taskRowGeometry(_model->cellRect(row, cell, rowRect), _model->facts(row, cell), *_measures);
}

// Uses the row's present place in the viewport, so the result is outdated after a scroll or a
// layout.
TaskRowGeometry TaskTreeListView::taskGeometry(int row, int cell) const
{
    return taskGeometry(row, cell, visualRect(_model->index(row)));
}

TaskSectionHeaderGeometry TaskTreeListView::headerGeometry(int row, const QRect &rowRect) const
{
    return taskSectionHeaderGeometry(rowRect, _model->headerFacts(row));
}

TaskSectionHeaderGeometry TaskTreeListView::headerGeometry(int row) const
{
    return headerGeometry(row, visualRect(_model->index(row)));
}

// Finds the part of a known row under `point`. A header row fills `header` and leaves the cell at
// its default; a point in a task row but outside its cells gives a hit with just the row set.
TaskTreeListView::Hit TaskTreeListView::hitTest(int row, const QRect &rowRect, QPoint point) const
{
    Hit hit;
    hit.row = row;
    const TaskTreeModel::Entry &entry = _model->entry(row);
    if (entry.header) {
        hit.header = headerGeometry(row, rowRect).controlAt(point);
        return hit;
    }
    for (int cell = 0; cell < entry.cellCount; ++cell) {
        const TaskRowGeometry g = taskGeometry(row, cell, rowRect);
        if (g.cell.contains(point)) {
            hit.cell = cell;
            hit.control = g.controlAt(point);
            break;
        }
    }
    return hit;
}

TaskTreeListView::Hit TaskTreeListView::hitTest(QPoint point) const
{
    const QModelIndex index = indexAt(point);
    return index.isValid() ? hitTest(index.row(), visualRect(index), point) : Hit{};
}

// Gathers the passing state of one cell. Hover and drop target are matched by row and cell, focus
// and drag by task id, so the latter two follow a task that a rebuild has moved.
TaskRowPaintState TaskTreeListView::paintState(int row, int cell) const
{
    const TaskRowFacts &facts = _model->facts(row, cell);
    TaskRowPaintState state;
    state.timerRunning = _model->runningTaskId() && facts.task->id() == _model->runningTaskId();
    if (_hover.row == row && _hover.cell == cell)
        state.hovered = _hover.control;
    // The focused handle is kept while the list is without focus, but it is drawn only while the
    // list has it.
    if (hasFocus() && _focusedHandle && !_focusedHandle->header && _focusedHandle->taskId == facts.id())
        state.focused = _focusedHandle->control;
    // Built the same way as in `_handleAt`, which made the drag's source; otherwise the comparison
    // would fail.
    state.dragged = _drag && _drag->active && _drag->source == Handle{false, facts.id(), 0};
    if (_dropTarget == DropTarget{row, cell})
        state.dropOutline = _dropFade->currentValue().toDouble();
    return state;
}

TaskSectionHeaderPaintState TaskTreeListView::headerPaintState(int row) const
{
    const Handle handle{true, 0, _model->entry(row).sectionIndex};
    TaskSectionHeaderPaintState state;
    if (_hover.row == row)
        state.hovered = _hover.header;
    state.handleFocused = hasFocus() && _focusedHandle == handle;
    state.dragged = _drag && _drag->active && _drag->source == handle;
    // Targets on headers are always stored with cell 0, as `_dropTargetAt` creates them.
    if (_dropTarget == DropTarget{row, 0})
        state.dropHighlight = _dropFade->currentValue().toDouble();
    return state;
}

// Common end of mouse clicks and of Space and Enter. Section headers answer to the left button
// only, while for tasks the button is passed on for the callback to judge.
void TaskTreeListView::activate(const Hit &hit, Qt::MouseButton button, QPoint globalPosition)
{
    if (hit.row < 0)
        return;
    if (_model->entry(hit.row).header) {
        if (button == Qt::LeftButton && _callbacks.headerControl)
            _callbacks.headerControl(_model->entry(hit.row).sectionIndex, hit.header);
        return;
    }
    if (_callbacks.taskControl)
        _callbacks.taskControl(_model->facts(hit.row, hit.cell), hit.control, button, globalPosition);
}

void TaskTreeListView::_updateRow(int row)
{
    // The row may stem from an empty hit or from before a rebuild, so it is checked against the
    // present row count.
    if (row >= 0 && row < _model->rowCount())
        viewport()->update(visualRect(_model->index(row)));
}

void TaskTreeListView::_setHover(const Hit &hit)
{
    if (hit == _hover)
        return;
    const int previous = _hover.row;
    _hover = hit;
    // The row left and the row entered both need a repaint; a move between two parts of one row
    // repaints it once.
    _updateRow(previous);
    if (hit.row != previous)
        _updateRow(hit.row);
    const bool overHandle = hit.control == TaskRowControl::handle || hit.header == TaskSectionHeaderControl::handle;
    if (overHandle)
        viewport()->setCursor(Qt::OpenHandCursor);
    else
        viewport()->unsetCursor();
}

// The handle to drag at a hit, or nothing when the hit is on another part. Other buttons of a row
// give none, although they can hold the keyboard focus.
std::optional<TaskTreeListView::Handle> TaskTreeListView::_handleAt(const Hit &hit) const
{
    if (hit.row < 0)
        return std::nullopt;
    if (hit.header == TaskSectionHeaderControl::handle)
        return Handle{true, 0, _model->entry(hit.row).sectionIndex};
    if (hit.control == TaskRowControl::handle)
        return Handle{false, _model->facts(hit.row, hit.cell).id(), 0};
    return std::nullopt;
}

// Looks up where a handle is now. There is no answer when its task or section is no longer shown,
// when the section cannot move, or when the row does not currently offer that control, so callers
// also use this as a test of whether the handle still exists.
std::optional<TaskTreeListView::Hit> TaskTreeListView::hitOfHandle(const Handle &handle) const
{
    if (handle.header) {
        const std::optional<int> row = _model->rowOfSection(handle.sectionIndex);
        if (!row || !_model->headerFacts(*row).reorder.canMove)
            return std::nullopt;
        return Hit{*row, 0, TaskRowControl::none, TaskSectionHeaderControl::handle};
    }
    const auto found = _model->locate(handle.taskId);
    if (!found)
        return std::nullopt;
    const std::vector<TaskRowControl> controls = focusableControls(found->first, found->second);
    if (std::find(controls.begin(), controls.end(), handle.control) == controls.end())
        return std::nullopt;
    return Hit{found->first, found->second, handle.control, TaskSectionHeaderControl::none};
}

std::vector<TaskTreeListView::Handle> TaskTreeListView::handlesOfRow(int row) const
{
    std::vector<Handle> handles;
    const TaskTreeModel::Entry &entry = _model->entry(row);
    if (entry.header) {
        if (_model->headerFacts(row).reorder.canMove)
            handles.push_back({true, 0, entry.sectionIndex});
        return handles;
    }
    for (int cell = 0; cell < entry.cellCount; ++cell)
        for (const TaskRowControl control : focusableControls(row, cell))
            handles.push_back({false, _model->facts(row, cell).id(), 0, control});
    return handles;
}

// The controls of one cell that can take the keyboard focus, the reorder handle first. A control
// counts when the geometry gives it a rectangle, so what is not laid out cannot be focused.
std::vector<TaskRowControl> TaskTreeListView::focusableControls(int row, int cell) const
{
    const TaskRowFacts &facts = _model->facts(row, cell);
    std::vector<TaskRowControl> controls;
    if (facts.reorderable)
        controls.push_back(TaskRowControl::handle);
    const TaskRowGeometry geometry = taskGeometry(row, cell);
    for (const TaskRowControl control : kTaskRowFocusableControls) {
        // The defer button can have a rectangle while it is disabled, so it is ruled out
        // separately.
        const bool disabled = control == TaskRowControl::defer && !facts.canDefer;
        if (!geometry.rectOf(control).isEmpty() && !disabled)
            controls.push_back(control);
    }
    return controls;
}

// Finds the next stop for Tab, or the previous one for Shift+Tab. With a focused handle it starts
// in that handle's row; otherwise at the top or bottom edge of the viewport, so the focus enters
// among the rows in view. No result means that the end of the list is reached.
std::optional<TaskTreeListView::Handle> TaskTreeListView::_nextHandle(bool forward) const
{
    const int rows = _model->rowCount();
    int row = 0;
    bool skipping = false; // until the focused handle has been passed
    if (const std::optional<Hit> at = _focusedHandle ? hitOfHandle(*_focusedHandle) : std::nullopt) {
        row = at->row;
        skipping = true;
    } else {
        const QModelIndex edge = indexAt(forward ? QPoint(1, 1) : QPoint(1, viewport()->height() - 2));
        row = edge.isValid() ? edge.row() : (forward ? 0 : rows - 1);
    }
    for (; row >= 0 && row < rows; row += forward ? 1 : -1) {
        std::vector<Handle> handles = handlesOfRow(row);
        if (!forward)
            std::reverse(handles.begin(), handles.end());
        for (const Handle &handle : handles) {
            if (skipping) {
                // With handle, checkbox and edit in a row and the checkbox focused, going forward
                // skips the handle, ends the skipping at the checkbox, which is itself passed
                // over, and returns edit.
                skipping = !(handle == *_focusedHandle);
                continue;
            }
            return handle;
        }
        // The focused handle lies in the first row visited, so later rows are taken from their
        // first handle on.
        skipping = false;
    }
    return std::nullopt;
}

// Moves the keyboard focus to `handle`, or clears it when there is none. Any awaited handle is
// forgotten, since the new choice replaces it.
void TaskTreeListView::focusHandle(const std::optional<Handle> &handle, bool reveal)
{
    _awaitedHandle.reset();
    // Looked up before `_focusedHandle` is overwritten, as the old row must be repainted without
    // its focus mark.
    const std::optional<Hit> previous = _focusedHandle ? hitOfHandle(*_focusedHandle) : std::nullopt;
    _focusedHandle = handle;
    if (previous)
        _updateRow(previous->row);
    if (const std::optional<Hit> now = handle ? hitOfHandle(*handle) : std::nullopt) {
        const QModelIndex index = _model->index(now->row);
        setCurrentIndex(index);
        if (reveal)
            scrollTo(index, EnsureVisible);
        _updateRow(now->row);
        _announceFocusedHandle();
    }
}

// Tells assistive technology which control has the focus. Moving between handles keeps the focus
// in the same widget, so Qt sends no focus event for it.
void TaskTreeListView::_announceFocusedHandle()
{
    if (!hasFocus() || !QAccessible::isActive())
        return;
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(this);
    if (QAccessibleInterface *handle = list ? list->focusChild() : nullptr) {
        QAccessibleEvent event(handle, QAccessible::Focus);
        QAccessible::updateAccessibility(&event);
    }
}

// Fits the view's state to a new build. A focused handle that still exists is focused again at its
// new place. One that is gone is dropped, but if the build follows a move of it, it waits in
// `_awaitedHandle` and gets the focus back in a later build that offers it again.
void TaskTreeListView::afterBuild()
{
    _hover = {};
    _dropTarget.reset();
    // Read and cleared in one step, so a move reveals its row in the next build and not in those
    // after it.
    const bool reveal = std::exchange(_revealAfterBuild, false);
    if (_focusedHandle && !hitOfHandle(*_focusedHandle)) {
        if (reveal)
            _awaitedHandle = _focusedHandle;
        _focusedHandle.reset();
    } else if (_focusedHandle) {
        focusHandle(_focusedHandle, reveal);
    } else if (_awaitedHandle && hitOfHandle(*_awaitedHandle)) {
        // Copied first: `focusHandle` takes a reference and starts by resetting `_awaitedHandle`,
        // which would empty its own argument.
        const Handle awaited = *_awaitedHandle;
        focusHandle(awaited);
    }
    // A paint does not lay the list out: left to the layout timer, the rows could be painted
    // once empty and then again.
    if (isVisible())
        executeDelayedItemsLayout();
}

std::optional<TaskReorderDragData> TaskTreeListView::_taskMoveTarget(const Hit &at, bool up) const
{
    const TaskRowFacts &facts = _model->facts(at.row, at.cell);
    const TaskRowReorder reorder = _model->reorderOf(*facts.task, facts.sectionIndex);
    const std::optional<Task> &target = up ? reorder.moveUpTarget : reorder.moveDownTarget;
    if (!target)
        return std::nullopt;
    return TaskReorderDragData{*target, facts.sectionIndex};
}

std::optional<TaskGroupReorderDragData> TaskTreeListView::_groupMoveTarget(const Hit &at, bool up) const
{
    const TaskSectionHeaderFacts &header = _model->headerFacts(at.row);
    const std::optional<int> section = up ? header.reorder.previousSection : header.reorder.nextSection;
    const std::optional<int> targetRow = section ? _model->rowOfSection(*section) : std::nullopt;
    // `move` dereferences this header's own payload, so a section without one has no target.
    if (!targetRow || !header.reorder.payload)
        return std::nullopt;
    return _model->headerFacts(*targetRow).reorder.payload;
}

bool TaskTreeListView::canMove(const Handle &handle, bool up) const
{
    // Only the reorder handle moves a row; with a focused checkbox or edit button the answer is
    // false.
    const std::optional<Hit> at = handle.control == TaskRowControl::handle ? hitOfHandle(handle) : std::nullopt;
    if (!at)
        return false;
    return handle.header ? _groupMoveTarget(*at, up).has_value() : _taskMoveTarget(*at, up).has_value();
}

// Moves a task or section by one place by reporting a drop on its neighbour, through the same
// callbacks as a drag. Without a neighbour in that direction nothing happens.
void TaskTreeListView::move(const Handle &handle, bool up)
{
    const std::optional<Hit> at = handle.control == TaskRowControl::handle ? hitOfHandle(handle) : std::nullopt;
    if (!at)
        return;
    if (handle.header) {
        const std::optional<TaskGroupReorderDragData> target = _groupMoveTarget(*at, up);
        if (!target || !_callbacks.groupDrop)
            return;
        // Set before the callback, so that a build made inside it already finds the flag in
        // `afterBuild`.
        _revealAfterBuild = _focusedHandle == handle;
        _callbacks.groupDrop(*_model->headerFacts(at->row).reorder.payload, *target);
        return;
    }
    const std::optional<TaskReorderDragData> target = _taskMoveTarget(*at, up);
    if (!target || !_callbacks.taskDrop)
        return;
    _revealAfterBuild = _focusedHandle == handle;
    const TaskRowFacts &facts = _model->facts(at->row, at->cell);
    _callbacks.taskDrop({*facts.task, facts.sectionIndex}, *target);
}

void TaskTreeListView::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    // Only the width affects the layout; a change of height alone keeps the rows as they are.
    if (viewport()->width() != _layoutWidth) {
        _layoutWidth = viewport()->width();
        _model->setLayoutWidth(_layoutWidth);
        scheduleDelayedItemsLayout();
    }
    if (_callbacks.resized)
        _callbacks.resized();
    if (_callbacks.geometryChanged)
        _callbacks.geometryChanged();
}

void TaskTreeListView::mousePressEvent(QMouseEvent *event)
{
    const QPoint point = event->position().toPoint();
    const Hit hit = hitTest(point);
    if (event->button() == Qt::LeftButton) {
        // A left press on a handle starts a possible drag and does not reach `QListView`, so the
        // delegate sees no press there. All other presses go on to the base class, which passes
        // them to the delegate.
        if (const std::optional<Handle> handle = _handleAt(hit)) {
            _drag = std::make_unique<Drag>();
            _drag->source = *handle;
            _drag->press = _drag->last = point;
            if (handle->header) {
                const TaskSectionHeaderFacts &header = _model->headerFacts(hit.row);
                _drag->group = header.reorder.payload;
                _drag->grabOffset = point - headerGeometry(hit.row).handle.topLeft();
            } else {
                const TaskRowFacts &facts = _model->facts(hit.row, hit.cell);
                _drag->task = TaskReorderDragData{*facts.task, facts.sectionIndex};
                _drag->grabOffset = point - taskGeometry(hit.row, hit.cell).handle.topLeft();
            }
            setFocus(Qt::MouseFocusReason);
            // The pressed row is already under the pointer, so it is focused without scrolling.
            focusHandle(handle, false);
            event->accept();
            return;
        }
    }
    // A press elsewhere ends the keyboard focus on a control, and also the wait for a moved row.
    if (_focusedHandle || _awaitedHandle)
        focusHandle(std::nullopt, false);
    QListView::mousePressEvent(event);
}

void TaskTreeListView::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint point = event->position().toPoint();
    if (_drag) {
        // The distance is the sum of both axes: one pixel diagonally gives 1 + 1 = 2 and starts
        // the drag, one pixel straight down does not.
        if (!_drag->active && (point - _drag->press).manhattanLength() >= kTaskTreeDragStartDistance)
            _startDrag();
        if (_drag->active)
            _updateDrag(point);
        event->accept();
        return;
    }
    // With a button held, the hover stays where it was.
    if (event->buttons() == Qt::NoButton)
        _setHover(hitTest(point));
    QListView::mouseMoveEvent(event);
}

void TaskTreeListView::mouseReleaseEvent(QMouseEvent *event)
{
    if (_drag && event->button() == Qt::LeftButton) {
        // The release may be at another point than the last move, so the drop target is worked out
        // once more before the drop.
        if (_drag->active)
            _updateDrag(event->position().toPoint());
        _finishDrag(true);
        event->accept();
        return;
    }
    QListView::mouseReleaseEvent(event);
}

void TaskTreeListView::_startDrag()
{
    _drag->active = true;
    const QString text = _drag->task ? _drag->task->task.title() : _drag->group ? _drag->group->label : QString();
    // The card belongs to the list and not to the viewport, which is why `_updateDrag` maps
    // viewport points before moving it. A section with an empty label gets a fixed text instead of
    // a blank card.
    _drag->card = new TaskTreeDragCard(text.isEmpty() && !_drag->task ? QStringLiteral("Kategorisiz") : text,
                                       !_drag->task, this);
    _drag->card->show();
    _drag->card->raise();
    viewport()->setCursor(Qt::ClosedHandCursor);
    if (const std::optional<Hit> source = hitOfHandle(_drag->source))
        _updateRow(source->row);
}

// Brings card, drop target and auto-scroll in line with the pointer. It runs for each move of an
// active drag and after each scroll tick.
void TaskTreeListView::_updateDrag(QPoint viewportPoint)
{
    _drag->last = viewportPoint;
    if (_drag->card)
        _drag->card->move(viewport()->mapTo(this, viewportPoint - _drag->grabOffset));
    _setDropTarget(_dropTargetAt(viewportPoint));
    const int height = viewport()->height();
    // In a viewport 400 px high, y = 21 and y = 379 are near an edge, while 22 and 378 are not.
    // These are the same bounds as in `_autoScrollStep`, where the overlap is then other than
    // zero.
    const bool nearEdge = viewportPoint.y() < kTaskTreeAutoScrollHalf || viewportPoint.y() > height - kTaskTreeAutoScrollHalf;
    if (nearEdge && !_autoScroll->isActive())
        _autoScroll->start();
    else if (!nearEdge)
        _autoScroll->stop();
}

void TaskTreeListView::_autoScrollStep()
{
    if (!_drag || !_drag->active) {
        _autoScroll->stop();
        return;
    }
    const int y = _drag->last.y();
    const int height = viewport()->height();
    // Negative near the top and positive near the bottom, growing with the distance into the zone
    // and beyond the viewport's edge.
    const int overlap = y < kTaskTreeAutoScrollHalf ? y - kTaskTreeAutoScrollHalf
                        : y > height - kTaskTreeAutoScrollHalf ? y - (height - kTaskTreeAutoScrollHalf)
                                                               : 0;
    if (overlap == 0) {
        _autoScroll->stop();
        return;
    }
    QScrollBar *bar = verticalScrollBar();
    // At y = 10 the overlap is 10 - 22 = -12, and -12 * 14 / 16 = -10.5 rounds to 11 px upwards
    // per tick. Even an overlap of 1 gives 0.875 and so still scrolls by 1 px.
    bar->setValue(bar->value() + int(std::lround(overlap * kTaskTreeAutoScrollVelocity / kTaskTreeAutoScrollTickMs)));
    // The pointer rests while the rows move beneath it, so the drop target has to be looked up
    // again.
    _updateDrag(_drag->last);
}

// Ends a press or drag, with `drop` false when it is cancelled. Everything is cleaned up before a
// callback runs, since that may lead to a rebuild.
void TaskTreeListView::_finishDrag(bool drop)
{
    _autoScroll->stop();
    // Taken out of the member first, so the repaints below no longer show the source row as
    // dragged.
    const std::unique_ptr<Drag> drag = std::move(_drag);
    if (drag->card)
        delete drag->card.data();
    viewport()->unsetCursor();
    const std::optional<DropTarget> target = std::exchange(_dropTarget, std::nullopt);
    if (target)
        _updateRow(target->row);
    if (const std::optional<Hit> source = hitOfHandle(drag->source))
        _updateRow(source->row);
    // A press without movement ends here too: it has focused the handle but moves nothing.
    if (!drop || !drag->active || !target)
        return;
    if (drag->task && _callbacks.taskDrop) {
        const TaskRowFacts &facts = _model->facts(target->row, target->cell);
        _callbacks.taskDrop(*drag->task, {*facts.task, facts.sectionIndex});
    } else if (drag->group && _callbacks.groupDrop) {
        // `_dropTargetAt` accepts a header only if it has a payload, so it can be dereferenced.
        _callbacks.groupDrop(*drag->group, *_model->headerFacts(target->row).reorder.payload);
    }
}

// The row or cell that would accept the current drag at this point. Groups land on headers and
// tasks on task cells; anything else gives no target.
std::optional<TaskTreeListView::DropTarget> TaskTreeListView::_dropTargetAt(QPoint viewportPoint) const
{
    const QModelIndex index = indexAt(viewportPoint);
    if (!index.isValid())
        return std::nullopt;
    const int row = index.row();
    const TaskTreeModel::Entry &entry = _model->entry(row);
    if (_drag->group) {
        if (!entry.header)
            return std::nullopt;
        const TaskSectionHeaderFacts &header = _model->headerFacts(row);
        const std::optional<TaskGroupReorderDragData> &target = header.reorder.payload;
        const TaskGroupReorderDragData &dropped = *_drag->group;
        // Sections swap places only among siblings: category 3 under parent 1 may land on category
        // 5 under parent 1, but not on itself, on a section under another parent, or on one whose
        // category id is 0.
        const bool accepts = header.reorder.canMove && target && dropped.categoryId > 0 && target->categoryId > 0 &&
                             dropped.categoryId != target->categoryId && dropped.parentId == target->parentId;
        return accepts ? std::optional(DropTarget{row, 0}) : std::nullopt;
    }
    if (entry.header || !_drag->task)
        return std::nullopt;
    const QRect rowRect = visualRect(index);
    for (int cell = 0; cell < entry.cellCount; ++cell) {
        if (!_model->cellRect(row, cell, rowRect).contains(viewportPoint))
            continue;
        const TaskRowFacts &facts = _model->facts(row, cell);
        const TaskReorderDragData target{*facts.task, facts.sectionIndex};
        const bool accepts = facts.reorderable && facts.task->id() != _drag->task->task.id() &&
                             _drag->task->canDropOn(target);
        return accepts ? std::optional(DropTarget{row, cell}) : std::nullopt;
    }
    return std::nullopt;
}

void TaskTreeListView::_setDropTarget(const std::optional<DropTarget> &target)
{
    // Without this return, each mouse move over the same target would start the fade again from
    // zero.
    if (target == _dropTarget)
        return;
    // The row left behind loses its highlight at once, because the one fade value belongs to the
    // current target.
    if (_dropTarget)
        _updateRow(_dropTarget->row);
    _dropTarget = target;
    if (target) {
        _dropFade->stop();
        _dropFade->setDuration(_model->entry(target->row).header ? kTaskTreeHeaderFadeMs : kTaskTreeDropFadeMs);
        _dropFade->start();
        _updateRow(target->row);
    }
}

void TaskTreeListView::keyPressEvent(QKeyEvent *event)
{
    // Escape is checked first, so during a drag it cancels and has no other effect.
    if (_drag && event->key() == Qt::Key_Escape) {
        _finishDrag(false);
        event->accept();
        return;
    }
    if (_pressFocusedControl(*event)) {
        event->accept();
        return;
    }
    const bool arrow = event->key() == Qt::Key_Up || event->key() == Qt::Key_Down;
    // Arrow keys may carry the keypad modifier, so it is ignored in the comparison. With another
    // control than the reorder handle focused, `move` does nothing, yet the key is still consumed
    // and the list does not scroll.
    if (arrow && (_focusedHandle || _awaitedHandle) && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // While the moved row's order is stored, a held key's repeats are dropped: one place per save.
        if (_focusedHandle)
            move(*_focusedHandle, event->key() == Qt::Key_Up);
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

// Presses the focused control of a task row with Space or Enter. It returns false, leaving the key
// to the caller, during a drag, with other modifiers held, or when a section handle or nothing is
// focused.
bool TaskTreeListView::_pressFocusedControl(const QKeyEvent &event)
{
    const bool space = event.key() == Qt::Key_Space;
    const bool enter = event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
    if ((!space && !enter) || (event.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || _drag)
        return false;
    const std::optional<Hit> at = _focusedHandle && !_focusedHandle->header ? hitOfHandle(*_focusedHandle) : std::nullopt;
    if (!at)
        return false;
    Hit pressed = *at;
    // The handle stands for its row: Space completes the task, Enter opens it as a click would.
    if (at->control == TaskRowControl::handle)
        pressed.control = space ? TaskRowControl::checkbox : TaskRowControl::frame;
    // There is no pointer position to report, so the callback gets the centre of the pressed part.
    const QRect rect = taskGeometry(at->row, at->cell).rectOf(pressed.control);
    activate(pressed, Qt::LeftButton, viewport()->mapToGlobal(rect.center()));
    return true;
}

// Tab first walks through the controls inside the list. When none is left in that direction, the
// focused handle is cleared and Qt moves on to the next widget.
bool TaskTreeListView::focusNextPrevChild(bool next)
{
    if (hasFocus()) {
        if (const std::optional<Handle> handle = _nextHandle(next)) {
            focusHandle(handle);
            return true;
        }
        if (_focusedHandle)
            focusHandle(std::nullopt, false);
    }
    return QListView::focusNextPrevChild(next);
}

void TaskTreeListView::focusInEvent(QFocusEvent *event)
{
    QListView::focusInEvent(event);
    const bool byTab = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    // Arriving by Tab picks a handle at the edge the focus came from. A handle kept from before is
    // left in place and just repainted with its mark.
    if (byTab && !_focusedHandle)
        focusHandle(_nextHandle(event->reason() == Qt::TabFocusReason));
    else if (const std::optional<Hit> at = _focusedHandle ? hitOfHandle(*_focusedHandle) : std::nullopt)
        _updateRow(at->row);
}

void TaskTreeListView::focusOutEvent(QFocusEvent *event)
{
    QListView::focusOutEvent(event);
    // The user went elsewhere: a row whose order is being stored no longer takes the focus back.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        _awaitedHandle.reset();
    // The handle itself is kept for when the focus returns; the repaint removes its mark, which
    // depends on `hasFocus`.
    if (const std::optional<Hit> at = _focusedHandle ? hitOfHandle(*_focusedHandle) : std::nullopt)
        _updateRow(at->row);
}

bool TaskTreeListView::viewportEvent(QEvent *event)
{
    // During a drag the pointer may leave the viewport without disturbing the drag cursor.
    if (event->type() == QEvent::Leave && !_drag)
        _setHover({});
    // Done ahead of the base class, whose painting makes the delegate read the facts.
    if (event->type() == QEvent::Paint)
        _model->forgetFacts();
    return QListView::viewportEvent(event);
}

void TaskTreeListView::changeEvent(QEvent *event)
{
    QListView::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        _remeasure();
}

void TaskTreeListView::doItemsLayout()
{
    QListView::doItemsLayout();
    // Holds until the next model reset, so it tells whether the present rows have been laid out.
    _laidOut = true;
}

void TaskTreeListView::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles)
{
    // Goes past `QListView`'s own version, which would schedule a new layout, and so only repaints
    // the changed rows. This relies on their heights staying the same; a new height needs a layout
    // of its own.
    QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
}

void TaskTreeListView::updateGeometries()
{
    QListView::updateGeometries();
    // Reported after the base class has finished, so a listener reads the new scroll range;
    // `scrollContentsBy` does the same for the position.
    if (_callbacks.geometryChanged)
        _callbacks.geometryChanged();
}

void TaskTreeListView::scrollContentsBy(int dx, int dy)
{
    QListView::scrollContentsBy(dx, dy);
    if (_callbacks.geometryChanged)
        _callbacks.geometryChanged();
}

} // namespace orvel
