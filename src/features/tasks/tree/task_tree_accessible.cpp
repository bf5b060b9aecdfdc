/*
 * Presents the task list to assistive technology as rows whose children are their focusable
 * controls. Interfaces are made only when a child is first asked for, then registered with
 * QAccessible; the list and the rows keep the ids and delete their children through them. Rows are
 * known by number and dropped when the model resets, while controls are known by their Handle and
 * look up their place in the view on each call. taskTreeListAccessible is the factory that creates
 * the list's interface, from which the rest is reached.
 */
#include "features/tasks/tree/task_tree_accessible.h"

#include "features/tasks/tree/row/task_row_tool_tips.h"
#include "features/tasks/tree/task_tree_list_view.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <algorithm>
#include <map>
#include <optional>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using Handle = TaskTreeListView::Handle;

// These names are offered by actionNames and compared as text in doAction and
// keyBindingsForAction, so all of them must use the same constants.
const QString kTaskHandleMoveUpAction = u"Yukarı taşı"_s;
const QString kTaskHandleMoveDownAction = u"Aşağı taşı"_s;

// Turns a viewport rectangle into screen coordinates, as accessibility expects. An empty one
// becomes a null rectangle instead of an empty one placed somewhere on the screen.
QRect taskTreeRectOnScreen(const TaskTreeListView &view, const QRect &inViewport)
{
    return inViewport.isEmpty() ? QRect() : QRect(view.viewport()->mapToGlobal(inViewport.topLeft()), inViewport.size());
}

// One part of a row that takes the focus: a reorder handle, a task's check box or one of its
// buttons, known by its task or section, so it stays the same across builds that keep the
// rows; it is valid while the list offers it.
class TaskHandleAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    TaskHandleAccessible(TaskTreeListView *view, QAccessibleInterface *row, Handle handle)
        : _view(view), _row(row), _handle(handle)
    {
    }

    // A screen reader may hold this interface after the view is deleted or stops offering the
    // control; both cases make it invalid.
    bool isValid() const override { return _view && _view->hitOfHandle(_handle); }
    // No QObject stands behind a single control, which is why the window is asked from the row,
    // and by the row from the list.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return _row->window(); }
    QAccessibleInterface *parent() const override { return _row; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString &) override {}
    QAccessible::Role role() const override
    {
        return _handle.control == TaskRowControl::checkbox ? QAccessible::CheckBox : QAccessible::Button;
    }

    QString text(QAccessible::Text kind) const override
    {
        // Check boxes and buttons have only a name; reorder handles also have a description that
        // tells how to move them.
        if (_handle.control != TaskRowControl::handle)
            return kind == QAccessible::Name ? _controlName() : QString();
        const std::optional<TaskReorderHandleSemantics> semantics = _semantics();
        if (!semantics)
            return {};
        if (kind == QAccessible::Name)
            return semantics->label;
        if (kind == QAccessible::Description)
            return semantics->hint;
        return {};
    }

    QRect rect() const override
    {
        // The place is looked up on each call because scrolling and new builds can move the
        // control. A control that is gone has an empty rectangle.
        const auto hit = _view ? _view->hitOfHandle(_handle) : std::nullopt;
        if (!hit)
            return {};
        return taskTreeRectOnScreen(*_view, _handle.header ? _view->headerGeometry(hit->row).handle
                                               : _view->taskGeometry(hit->row, hit->cell).rectOf(_handle.control));
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.focusable = true;
        // The keyboard focus belongs to the view as a whole, so a control counts as focused only
        // if the view has it and this is the handle the view points to.
        state.focused = _view && _view->hasFocus() && _view->focusedHandle() == _handle;
        state.invisible = !isValid();
        if (_handle.control == TaskRowControl::checkbox) {
            const auto hit = _view ? _view->hitOfHandle(_handle) : std::nullopt;
            state.checkable = true;
            state.checked = hit && _view->treeModel()->facts(hit->row, hit->cell).isCompleted();
        }
        return state;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast matters because this class has two bases. The caller reads the void pointer as
        // the action interface, so it must hold the address of that base and not of the whole
        // object.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }

    QStringList actionNames() const override
    {
        // Past this check the view exists and offers the control, so the lines below use _view
        // without testing it.
        if (!isValid())
            return {};
        QStringList names{setFocusAction()};
        if (_handle.control == TaskRowControl::checkbox)
            names << toggleAction();
        else if (_handle.control != TaskRowControl::handle)
            names << pressAction();
        // The view decides whether a move is possible; true asks about up and false about down. A
        // direction that is not possible is not offered at all.
        if (_view->canMove(_handle, true))
            names << kTaskHandleMoveUpAction;
        if (_view->canMove(_handle, false))
            names << kTaskHandleMoveDownAction;
        return names;
    }

    QStringList keyBindingsForAction(const QString &action) const override
    {
        if (action == kTaskHandleMoveUpAction)
            return {u"Up"_s};
        if (action == kTaskHandleMoveDownAction)
            return {u"Down"_s};
        if (action == toggleAction() || action == pressAction())
            return {u"Space"_s};
        return {};
    }

    void doAction(const QString &action) override
    {
        // An action that is not offered now is ignored, such as a move the view does not allow.
        // Since an invalid control offers none, this also ensures that the view exists and that
        // the hit dereferenced below has a value.
        if (!actionNames().contains(action))
            return;
        if (action == setFocusAction()) {
            // Both calls are needed, since state reports the focus only when the view has it and
            // the view's focused handle is this one.
            _view->setFocus(Qt::OtherFocusReason);
            _view->focusHandle(_handle);
        } else if (action == toggleAction() || action == pressAction()) {
            const std::optional<TaskTreeListView::Hit> hit = _view->hitOfHandle(_handle);
            // Toggle and press take the path of a left click in the middle of the control; rect is
            // in screen coordinates.
            _view->activate(*hit, Qt::LeftButton, rect().center());
        } else {
            // Only the two move actions are left here, so anything but up means down.
            _view->move(_handle, action == kTaskHandleMoveUpAction);
        }
    }

private:
    // The check box is named after its task, a button as its tool tip says.
    QString _controlName() const
    {
        const auto hit = _view ? _view->hitOfHandle(_handle) : std::nullopt;
        if (!hit)
            return {};
        const TaskRowFacts &facts = _view->treeModel()->facts(hit->row, hit->cell);
        if (_handle.control == TaskRowControl::checkbox)
            return facts.task->title();
        // The tool tip also depends on whether the task's timer runs, which comes from the paint
        // state and not from the model's facts.
        return taskRowToolTip(_handle.control, facts, _view->paintState(hit->row, hit->cell).timerRunning);
    }

    std::optional<TaskReorderHandleSemantics> _semantics() const
    {
        const auto hit = _view ? _view->hitOfHandle(_handle) : std::nullopt;
        if (!hit)
            return std::nullopt;
        const TaskTreeModel &model = *_view->treeModel();
        // A header stands for a whole section, so its label is read by row alone; a task also
        // needs the cell, as a row can hold two.
        if (_handle.header)
            return groupHandleSemantics(model.headerFacts(hit->row).label);
        return taskHandleSemantics(*model.facts(hit->row, hit->cell).task);
    }

    QPointer<TaskTreeListView> _view;
    // Not owned. The row deletes its controls in its destructor, so this pointer does not outlive
    // the row.
    QAccessibleInterface *_row;
    Handle _handle;
};

// One row of the list: a section header or a row of one or two tasks, read as the model
// describes it; its children are its handles.
class TaskRowAccessible final : public QAccessibleInterface {
public:
    // The row number stays fixed for the life of this object. It cannot come to mean another row,
    // because the list drops its row interfaces on each model reset.
    TaskRowAccessible(TaskTreeListView *view, QAccessibleInterface *list, int row) : _view(view), _list(list), _row(row) {}
    // Qt keeps the interfaces it was given by id; they go through it.
    ~TaskRowAccessible() override
    {
        for (const auto &[handle, id] : _handles)
            QAccessible::deleteAccessibleInterface(id);
    }

    bool isValid() const override { return _view && _row < _view->model()->rowCount(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return _list->window(); }
    QAccessibleInterface *parent() const override { return _list; }
    void setText(QAccessible::Text, const QString &) override {}
    QAccessible::Role role() const override { return QAccessible::ListItem; }

    int childCount() const override { return isValid() ? int(_view->handlesOfRow(_row).size()) : 0; }

    QAccessibleInterface *child(int index) const override
    {
        if (!isValid())
            return nullptr;
        const std::vector<Handle> handles = _view->handlesOfRow(_row);
        if (index < 0 || index >= int(handles.size()))
            return nullptr;
        const Handle handle = handles[std::size_t(index)];
        // Known controls are matched by handle and not by index. If an earlier control disappears
        // and this one moves from index 2 to 1, it keeps its interface and a screen reader keeps
        // its place.
        const auto known = std::find_if(_handles.begin(), _handles.end(), [&](const auto &entry) { return entry.first == handle; });
        if (known != _handles.end())
            return QAccessible::accessibleInterface(known->second);
        // Qt declares child as const, yet the new control needs a parent pointer that is not
        // const. The list of known handles is mutable for the same reason.
        auto *created = new TaskHandleAccessible(_view, const_cast<TaskRowAccessible *>(this), handle);
        _handles.emplace_back(handle, QAccessible::registerAccessibleInterface(created));
        return created;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // The search goes through child, so it may create the interfaces of the controls it
        // passes.
        for (int index = 0; index < childCount(); ++index)
            if (this->child(index) == child)
                return index;
        return -1;
    }

    QAccessibleInterface *childAt(int x, int y) const override
    {
        for (int index = 0; index < childCount(); ++index)
            if (QAccessibleInterface *handle = child(index); handle->rect().contains(x, y))
                return handle;
        return nullptr;
    }

    QString text(QAccessible::Text kind) const override
    {
        if (!isValid())
            return {};
        const QModelIndex index = _view->model()->index(_row, 0);
        if (kind == QAccessible::Name)
            return index.data(Qt::AccessibleTextRole).toString();
        if (kind == QAccessible::Description)
            return index.data(Qt::AccessibleDescriptionRole).toString();
        return {};
    }

    QRect rect() const override
    {
        return isValid() ? taskTreeRectOnScreen(*_view, _view->visualRect(_view->model()->index(_row, 0))) : QRect();
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invisible = !isValid();
        // A row that is partly scrolled out still touches the viewport and does not count as
        // offscreen.
        state.offscreen = isValid() && !_view->viewport()->rect().intersects(_view->visualRect(_view->model()->index(_row, 0)));
        return state;
    }

private:
    QPointer<TaskTreeListView> _view;
    QAccessibleInterface *_list;
    int _row;
    // An entry stays until the row is destroyed, even when the view stops offering its handle; the
    // control then reports itself as invalid.
    mutable std::vector<std::pair<Handle, QAccessible::Id>> _handles;
};

// The list: its rows instead of the item view's cells, which know nothing of the handles.
class TaskTreeListViewAccessible final : public QAccessibleWidget {
public:
    explicit TaskTreeListViewAccessible(TaskTreeListView *view) : QAccessibleWidget(view, QAccessible::List)
    {
        // The model changes its rows only by a reset: what was said of the old rows goes.
        _reset = QObject::connect(view->model(), &QAbstractItemModel::modelReset, view, [this] { _forgetRows(); });
    }
    ~TaskTreeListViewAccessible() override
    {
        // The connection goes first: its lambda captures this, and the view may live on after this
        // interface is deleted.
        QObject::disconnect(_reset);
        _forgetRows();
    }

    // Rows scrolled out of view count too. That costs little, as a row's interface is made only
    // when child asks for it.
    int childCount() const override { return _view() ? _view()->model()->rowCount() : 0; }

    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        if (const auto known = _rows.find(index); known != _rows.end())
            return QAccessible::accessibleInterface(known->second);
        auto *created = new TaskRowAccessible(_view(), const_cast<TaskTreeListViewAccessible *>(this), index);
        _rows.emplace(index, QAccessible::registerAccessibleInterface(created));
        return created;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // Searching the known rows is enough, since a row interface comes into being only through
        // child, which records it. Walking all the rows would create an interface for each one.
        for (const auto &[row, id] : _rows)
            if (QAccessible::accessibleInterface(id) == child)
                return row;
        return -1;
    }

    QAccessibleInterface *childAt(int x, int y) const override
    {
        if (!_view())
            return nullptr;
        // The point comes in screen coordinates, while indexAt expects viewport ones.
        const QModelIndex index = _view()->indexAt(_view()->viewport()->mapFromGlobal(QPoint(x, y)));
        return index.isValid() ? child(index.row()) : nullptr;
    }

    QAccessibleInterface *focusChild() const override
    {
        TaskTreeListView *view = _view();
        const std::optional<Handle> focused = view && view->hasFocus() ? view->focusedHandle() : std::nullopt;
        // The focused handle may no longer be offered by the view; without a hit, no child has the
        // focus.
        const auto hit = focused ? view->hitOfHandle(*focused) : std::nullopt;
        if (!hit)
            return nullptr;
        QAccessibleInterface *row = child(hit->row);
        const std::vector<Handle> handles = view->handlesOfRow(hit->row);
        const auto at = std::find(handles.begin(), handles.end(), *focused);
        // The focus is reported on the control and not on its row: a handle at index 1 of row 4
        // gives child(4)->child(1). The row itself is the answer only if its handles do not
        // include the focused one.
        return at == handles.end() ? row : row->child(int(at - handles.begin()));
    }

private:
    // The constructor accepts only a TaskTreeListView, so the cast holds. The result is null once
    // the view is gone, which the callers test for.
    TaskTreeListView *_view() const { return static_cast<TaskTreeListView *>(widget()); }
    void _forgetRows()
    {
        // The map is emptied before anything is deleted, so a call that arrives during the
        // deletion finds no dying rows. Each row deletes its own controls in turn.
        for (const auto &[row, id] : std::exchange(_rows, {}))
            QAccessible::deleteAccessibleInterface(id);
    }

    QMetaObject::Connection _reset;
    mutable std::map<int, QAccessible::Id> _rows;
};

} // namespace

QAccessibleInterface *taskTreeListAccessible(const QString &, QObject *object)
{
    // A null result for any other object tells Qt that this factory does not handle it, so Qt can
    // try the others.
    if (auto *view = dynamic_cast<TaskTreeListView *>(object))
        return new TaskTreeListViewAccessible(view);
    return nullptr;
}

} // namespace orvel
