#pragma once

#include "features/tasks/tree/row/task_row_painter.h"
#include "features/tasks/tree/task_tree_model.h"

#include <QListView>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTimer;
class QVariantAnimation;

namespace orvel {

// The list that shows the task tree's model: it finds the control under the pointer, drags
// rows and section groups by their handles onto the rows that accept them, lets the keyboard
// walk through each row's handle, check box and buttons (Tab), press them (Space, Enter; Space
// on a handle completes its task), move a focused handle's row with the arrow keys, and tells
// its owner what the user asked for.
class TaskTreeListView : public QListView {
public:
    // A part of one row: a task cell's control or a header's.
    struct Hit {
        int row = -1;
        int cell = 0;
        TaskRowControl control = TaskRowControl::none;
        TaskSectionHeaderControl header = TaskSectionHeaderControl::none;
        bool operator==(const Hit &) const = default;
    };
    // A part of a row that can hold the keyboard focus: a section header's handle, or a task
    // row's handle, check box or button (`control`).
    struct Handle {
        bool header = false;
        qint64 taskId = 0;
        int sectionIndex = 0;
        TaskRowControl control = TaskRowControl::handle;
        bool operator==(const Handle &) const = default;
    };
    struct Callbacks {
        std::function<void(const TaskRowFacts &row, TaskRowControl control, Qt::MouseButton button,
                           QPoint globalPosition)>
            taskControl;
        std::function<void(int sectionIndex, TaskSectionHeaderControl control)> headerControl;
        std::function<void(const TaskReorderDragData &dragged, const TaskReorderDragData &target)> taskDrop;
        std::function<void(const TaskGroupReorderDragData &dropped, const TaskGroupReorderDragData &target)> groupDrop;
        std::function<void()> geometryChanged; // rows moved: scrolled, laid out again or resized
        std::function<void()> resized;
    };

    explicit TaskTreeListView(TaskTreeModel *model, QWidget *parent = nullptr);
    ~TaskTreeListView() override;

    void setCallbacks(Callbacks callbacks) { _callbacks = std::move(callbacks); }
    TaskTreeModel *treeModel() const { return _model; }
    const TaskRowMeasures &measures() const { return *_measures; }

    // Geometry in the viewport's coordinates, from the row's rectangle in the list.
    TaskRowGeometry taskGeometry(int row, int cell, const QRect &rowRect) const;
    TaskRowGeometry taskGeometry(int row, int cell) const;
    TaskSectionHeaderGeometry headerGeometry(int row, const QRect &rowRect) const;
    TaskSectionHeaderGeometry headerGeometry(int row) const;
    Hit hitTest(int row, const QRect &rowRect, QPoint point) const;
    Hit hitTest(QPoint point) const;

    TaskRowPaintState paintState(int row, int cell) const;
    TaskSectionHeaderPaintState headerPaintState(int row) const;

    // What a click on a row's part does (the delegate hands its clicks here).
    void activate(const Hit &hit, Qt::MouseButton button, QPoint globalPosition);

    std::optional<Handle> focusedHandle() const { return _focusedHandle; }
    // Gives the handle the focus; `reveal` scrolls its row into view (the keyboard's way).
    void focusHandle(const std::optional<Handle> &handle, bool reveal = true);
    // The handles of a row in reading order: a header's, or those of its cells from lane to lane.
    std::vector<Handle> handlesOfRow(int row) const;
    // The task controls that take the focus in one cell, in reading order.
    std::vector<TaskRowControl> focusableControls(int row, int cell) const;
    // Where the handle is in this build, if it is offered.
    std::optional<Hit> hitOfHandle(const Handle &handle) const;
    // Whether the handle's task or group has a sibling to move to above (below) it, and the move
    // there, as the arrow keys make it; only reorder handles move.
    bool canMove(const Handle &handle, bool up) const;
    void move(const Handle &handle, bool up);
    // Whether the rows of the current build have been laid out (placed and sized) yet.
    bool isLaidOut() const { return _laidOut; }
    void doItemsLayout() override;

    // After a new build: forgets what pointed at the old rows, keeps a handle focus that still
    // has its handle (in view when the arrow keys moved its row) and, when shown, lays the new
    // rows out.
    void afterBuild();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    // Repaints the rows. The list view's own answer lays every row out again, as their sizes
    // might have changed; the model tells a changed height by layoutChanged instead, so a tick
    // at 100,000 tasks does not place them all again.
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles = QList<int>()) override;

private:
    struct Drag;
    struct DropTarget {
        int row = -1;
        int cell = 0;
        bool operator==(const DropTarget &) const = default;
    };

    void _setHover(const Hit &hit);
    void _updateRow(int row);
    // Tells assistive tools which handle has the focus, as they are told of a focused widget.
    void _announceFocusedHandle();
    // Space or Enter on the focused task control; whether the key did something.
    bool _pressFocusedControl(const QKeyEvent &event);
    std::optional<Handle> _handleAt(const Hit &hit) const;
    std::optional<Handle> _nextHandle(bool forward) const;
    // The sibling task or group a move of the handle goes to, as a drop on it.
    std::optional<TaskReorderDragData> _taskMoveTarget(const Hit &at, bool up) const;
    std::optional<TaskGroupReorderDragData> _groupMoveTarget(const Hit &at, bool up) const;
    void _startDrag();
    void _updateDrag(QPoint viewportPoint);
    void _finishDrag(bool drop);
    std::optional<DropTarget> _dropTargetAt(QPoint viewportPoint) const;
    void _setDropTarget(const std::optional<DropTarget> &target);
    void _autoScrollStep();
    void _remeasure();

    TaskTreeModel *_model;
    std::unique_ptr<TaskRowMeasures> _measures;
    Callbacks _callbacks;
    Hit _hover;
    std::optional<Handle> _focusedHandle;
    // The focused handle the arrow keys moved, while the builds that store its new order offer
    // no handle; it takes the focus back once a build shows it again.
    std::optional<Handle> _awaitedHandle;
    std::unique_ptr<Drag> _drag;
    std::optional<DropTarget> _dropTarget;
    QVariantAnimation *_dropFade;
    QTimer *_autoScroll;
    int _layoutWidth = -1;
    bool _revealAfterBuild = false; // the focused handle's row was asked to move
    bool _laidOut = false;
};

} // namespace orvel
