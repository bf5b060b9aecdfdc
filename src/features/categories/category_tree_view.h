#pragma once

#include "features/categories/category_card_painter.h"
#include "features/categories/category_reorder.h"
#include "features/categories/category_tree_model.h"

#include <QAbstractItemView>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QTimer;
class QVariantAnimation;

namespace orvel {

// The category tree as cards painted over the model. Wide, the branches (a top-level category
// and everything below it) are spread whole over two lanes; narrow, all rows form one list.
// Dragging a card's folder handle onto another card asks to move it there; in the wide lanes
// the drag handle asks to place it before a sibling, in the narrow list the drag handle lifts
// the row at once and reports the index it was dropped at.
class CategoryTreeView : public QAbstractItemView {
public:
    struct Callbacks {
        // A button of a card: the timer, the priority, the time entries or delete.
        std::function<void(const Category &, CategoryCardControl, QPoint globalPosition)> control;
        // The narrow list's lifted row, dropped: its old index and the index it now takes.
        std::function<void(int oldIndex, int newIndex)> reorder;
        // A handle's drag, dropped on a card that takes it.
        std::function<void(const Category &dragged, CategoryDragIntent intent, const Category &target)> drop;
    };

    explicit CategoryTreeView(CategoryTreeModel *model, QWidget *parent = nullptr);
    ~CategoryTreeView() override;

    void setCallbacks(Callbacks callbacks) { _callbacks = std::move(callbacks); }
    // The two lanes from `width` px of the view's own width on; one list below it.
    void setLanesFrom(int width);
    bool isWide() const { return _wide; }
    CategoryTreeModel *treeModel() const { return _model; }

    // Where a card's part is drawn in the viewport, by its key: "category-card-", "category-sort-",
    // "category-reparent-", "category-overtime-", "category-timer-", "category-priority-",
    // "category-time-entries-" or "category-delete-" and the id; empty when it is not shown.
    QRect controlRect(const QString &key) const;
    CategoryCardGeometry geometryOf(int row) const;
    CategoryCardPaintState paintState(int row) const;
    // The lane of a row in the wide layout (0 in the narrow one).
    int laneOf(int row) const;

    QRect visualRect(const QModelIndex &index) const override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint &point) const override;
    void reset() override;

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override { return 0; }
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex &) const override { return false; }
    void setSelection(const QRect &, QItemSelectionModel::SelectionFlags) override {}
    QRegion visualRegionForSelection(const QItemSelection &) const override { return {}; }
    void updateGeometries() override;

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    struct Press {
        int row = -1;
        CategoryCardControl control = CategoryCardControl::none;
        QPoint at;
    };
    struct HandleDrag; // a folder or wide drag handle on its way to a card
    struct Lift;       // the narrow list's lifted row

    void _setWide(bool wide);
    void _layoutRows();
    QRect _displayedRect(int row) const; // in content coordinates, lifted neighbours moved aside
    int _hitRow(QPoint viewportPoint) const;
    void _setHover(int row, CategoryCardControl control);
    void _startHandleDrag(const Press &press);
    void _startLift(const Press &press);
    void _moveDrag(QPoint viewportPoint);
    void _finishDrag(bool drop);
    void _setDropTarget(std::optional<int> row);
    void _stepHighlights();
    void _autoScrollStep();
    QString _toolTipAt(QPoint viewportPoint) const;

    CategoryTreeModel *_model;
    Callbacks _callbacks;
    int _lanesFrom = 0;
    bool _wide = false;
    std::vector<QRect> _rects; // content coordinates, by row
    std::vector<int> _lanes;
    int _contentHeight = 0;
    int _layoutWidth = -1;

    Press _press;
    int _hoverRow = -1;
    CategoryCardControl _hoverControl = CategoryCardControl::none;
    std::unique_ptr<HandleDrag> _drag;
    std::unique_ptr<Lift> _lift;
    std::optional<int> _dropTarget;
    std::map<int, qreal> _highlights; // rows whose outline fades in or out, and how far it is
    QTimer *_highlightFade;
    QTimer *_autoScroll;
    QVariantAnimation *_liftAnimation;
};

} // namespace orvel
