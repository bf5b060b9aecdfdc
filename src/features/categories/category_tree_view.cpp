/*
 * Lays out the category cards, paints them and turns mouse input into callbacks for buttons,
 * reordering and drops onto another card. _layoutRows stores the rectangles in content
 * coordinates; visualRect subtracts the scroll offset for painting and hit tests. A press is only
 * remembered: a release on the same button runs it, while a move from a handle begins a drag. In
 * one column the sort handle lifts the row out of the list; other handle drags look for a card to
 * drop on. _lift and _drag hold these two states, at most one at a time, and _finishDrag ends
 * either.
 */
#include "features/categories/category_tree_view.h"

#include "ui/widgets/stable_lanes.h"
#include "features/categories/category_card_delegate.h"
#include "features/shared/planner/overtime_warning.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kLaneGap = 16;
constexpr int kGroupGap = 12;
constexpr int kCardDragStartDistance = 2; // a handle's drag begins as soon as the pressed pointer moves
constexpr int kDropHighlightTickMs = 16;
constexpr qreal kDropHighlightStep = 0.15; // about 110 ms from none to full
constexpr int kTreeAutoScrollEdge = 36;
constexpr int kTreeAutoScrollTickMs = 16;
constexpr qreal kTreeAutoScrollSpeed = 0.4; // pixels per tick for every pixel inside the edge
constexpr int kLiftMs = 150;
constexpr QSize kDragImageSize{280, 44};
constexpr QPoint kDragImageOffset{12, 10};

// A key is one of these prefixes followed by a category id, and controlRect takes the first entry
// whose prefix fits. There the value none stands for the overtime badge, which is no control of
// its own.
struct KeyedControl {
    QStringView prefix;
    CategoryCardControl control;
};
// "category-card-" last: the other keys do not begin with it, but it reads best as the fallback.
constexpr KeyedControl kKeyedControls[] = {
    {u"category-sort-", CategoryCardControl::sortHandle},
    {u"category-reparent-", CategoryCardControl::reparentHandle},
    {u"category-timer-", CategoryCardControl::timer},
    {u"category-priority-", CategoryCardControl::priority},
    {u"category-time-entries-", CategoryCardControl::timeEntries},
    {u"category-delete-", CategoryCardControl::remove},
    {u"category-overtime-", CategoryCardControl::none},
    {u"category-card-", CategoryCardControl::body},
};

bool isCardHandle(CategoryCardControl control)
{
    return control == CategoryCardControl::sortHandle || control == CategoryCardControl::reparentHandle;
}

bool isCardButton(CategoryCardControl control)
{
    return control == CategoryCardControl::timer || control == CategoryCardControl::priority
           || control == CategoryCardControl::timeEntries || control == CategoryCardControl::remove;
}

} // namespace

struct CategoryTreeView::HandleDrag {
    int row = -1;
    Category category;
    CategoryDragIntent intent = CategoryDragIntent::reparent;
    CategoryCardControl handle = CategoryCardControl::reparentHandle;
    QPoint pointer;
};

// A row being sorted within the single column. The pointer is a viewport position, so the scroll
// offset is added before a slot is worked out from it.
struct CategoryTreeView::Lift {
    int row = -1;
    QString name;
    int grabOffset = 0; // from the row's top to the pressed point
    QPoint pointer;
    int target = -1; // the index the row takes when dropped now
};

CategoryTreeView::CategoryTreeView(CategoryTreeModel *model, QWidget *parent)
    : QAbstractItemView(parent), _model(model), _highlightFade(new QTimer(this)), _autoScroll(new QTimer(this)),
      _liftAnimation(new QVariantAnimation(this))
{
    // setModel resets the view and so reaches the reset override, which stops _autoScroll. The
    // timers therefore have to exist by now, which is why the initialiser list makes them.
    setModel(model);
    setItemDelegate(new CategoryCardDelegate(this));
    setSelectionMode(NoSelection);
    setEditTriggers(NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(ScrollPerPixel);
    setFocusPolicy(Qt::ClickFocus);
    setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    _highlightFade->setInterval(kDropHighlightTickMs);
    connect(_highlightFade, &QTimer::timeout, this, [this] { _stepHighlights(); });
    _autoScroll->setInterval(kTreeAutoScrollTickMs);
    connect(_autoScroll, &QTimer::timeout, this, [this] { _autoScrollStep(); });
    _liftAnimation->setDuration(kLiftMs);
    _liftAnimation->setStartValue(0.0);
    _liftAnimation->setEndValue(1.0);
    connect(_liftAnimation, &QVariantAnimation::valueChanged, viewport(), [this] { viewport()->update(); });
    _layoutRows();
}

// Defined here, where HandleDrag and Lift are complete types, because destroying the owning
// pointers needs their full definitions.
CategoryTreeView::~CategoryTreeView() = default;

void CategoryTreeView::setLanesFrom(int width)
{
    _lanesFrom = width;
    _setWide(this->width() >= width);
}

void CategoryTreeView::_setWide(bool wide)
{
    if (wide == _wide)
        return;
    // Cancelled before the layout changes, because a lift counts in slots of a single column and a
    // drop target belongs to the old arrangement.
    _finishDrag(false);
    _wide = wide;
    _layoutRows();
}

void CategoryTreeView::reset()
{
    QAbstractItemView::reset();
    // A new list: what pointed at the old rows points at nothing now.
    _drag.reset();
    _lift.reset();
    _autoScroll->stop();
    _dropTarget.reset();
    // The fade timer may still be running; its next tick finds no highlights, takes that as
    // settled and stops.
    _highlights.clear();
    _press = {};
    _hoverRow = -1;
    _hoverControl = CategoryCardControl::none;
    viewport()->setAccessibleName({});
    _layoutRows();
}

void CategoryTreeView::_layoutRows()
{
    const int rows = _model->rowCount();
    const int width = viewport()->width();
    // Remembered so that resizeEvent can skip the layout when the viewport width has not changed.
    _layoutWidth = width;
    _rects.assign(std::size_t(rows), QRect());
    _lanes.assign(std::size_t(rows), 0);
    _contentHeight = 0;
    if (!_wide) {
        for (int row = 0; row < rows; ++row)
            _rects[std::size_t(row)] = QRect(0, row * kCategoryRowHeight, width, kCategoryRowHeight);
        _contentHeight = rows * kCategoryRowHeight;
    } else {
        // Each branch goes into a lane as a whole, weighted by its number of rows, so a parent
        // stays together with its sub-tree.
        std::vector<StableSliverLaneGroup<int>> groups;
        for (std::vector<int> &branch : _model->tree().branches()) {
            const double weight = double(branch.size());
            groups.push_back({std::move(branch), weight});
        }
        // A viewport 816 wide gives lanes of (816 - 16) / 2 = 400, the second starting at x = 416.
        // The lower bound keeps a very narrow view from producing a negative width.
        const int laneWidth = std::max(0, (width - kLaneGap) / 2);
        const auto lanes = assignStableGroupLanes(groups, 2);
        for (std::size_t lane = 0; lane < lanes.size(); ++lane) {
            int y = 0;
            for (std::size_t group = 0; group < lanes[lane].size(); ++group) {
                if (group > 0)
                    y += kGroupGap;
                for (const int row : lanes[lane][group].items) {
                    _rects[std::size_t(row)] =
                        QRect(int(lane) * (laneWidth + kLaneGap), y, laneWidth, kCategoryRowHeight);
                    _lanes[std::size_t(row)] = int(lane);
                    y += kCategoryRowHeight;
                }
            }
            _contentHeight = std::max(_contentHeight, y);
        }
    }
    updateGeometries();
    viewport()->update();
}

void CategoryTreeView::updateGeometries()
{
    QScrollBar *bar = verticalScrollBar();
    // Content of 1000 in a viewport of 600 scrolls from 0 to 400; content that fits gives a range
    // of 0 to 0.
    bar->setRange(0, std::max(0, _contentHeight - viewport()->height()));
    bar->setPageStep(viewport()->height());
    bar->setSingleStep(kCategoryRowHeight / 2);
}

int CategoryTreeView::verticalOffset() const { return verticalScrollBar()->value(); }

QRect CategoryTreeView::_displayedRect(int row) const
{
    const QRect &stored = _rects[std::size_t(row)];
    if (!_lift || row == _lift->row)
        return stored;
    // The lifted row leaves a gap where it would land; the rows between close up behind it.
    const int remaining = row < _lift->row ? row : row - 1;
    // With row 1 lifted and target 3, row 2 has remaining 1 and takes slot 1, row 3 takes slot 2,
    // and row 4 has remaining 3 and stays in slot 4, which leaves slot 3 as the gap.
    const int slot = remaining < _lift->target ? remaining : remaining + 1;
    return QRect(stored.left(), slot * kCategoryRowHeight, stored.width(), stored.height());
}

QRect CategoryTreeView::visualRect(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() >= int(_rects.size()))
        return {};
    return _displayedRect(index.row()).translated(0, -verticalOffset());
}

QModelIndex CategoryTreeView::indexAt(const QPoint &point) const
{
    const QPoint content = point + QPoint(0, verticalOffset());
    for (int row = 0; row < int(_rects.size()); ++row) {
        if (_displayedRect(row).contains(content))
            return _model->index(row);
    }
    return {};
}

// Stricter than indexAt: a point inside the row's rectangle but outside its card counts as no hit
// and gives -1.
int CategoryTreeView::_hitRow(QPoint viewportPoint) const
{
    const QModelIndex at = indexAt(viewportPoint);
    if (!at.isValid() || !geometryOf(at.row()).card.contains(viewportPoint))
        return -1;
    return at.row();
}

void CategoryTreeView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    if (!index.isValid() || index.row() >= int(_rects.size()))
        return;
    const QRect rect = _rects[std::size_t(index.row())];
    QScrollBar *bar = verticalScrollBar();
    const int height = viewport()->height();
    // QRect::bottom() is the last pixel inside, hence the + 1 below: a row from 580 to 639, in a
    // viewport of 600 at value 0, scrolls to 639 + 1 - 600 = 40.
    if (hint == PositionAtTop || (hint == EnsureVisible && rect.top() < bar->value()))
        bar->setValue(rect.top());
    else if (hint == PositionAtBottom || (hint == EnsureVisible && rect.bottom() >= bar->value() + height))
        bar->setValue(rect.bottom() + 1 - height);
    else if (hint == PositionAtCenter)
        bar->setValue(rect.center().y() - height / 2);
}

QModelIndex CategoryTreeView::moveCursor(CursorAction, Qt::KeyboardModifiers) { return {}; }

CategoryCardGeometry CategoryTreeView::geometryOf(int row) const
{
    return categoryCardLayout(visualRect(_model->index(row)), _model->facts(row), font());
}

CategoryCardPaintState CategoryTreeView::paintState(int row) const
{
    CategoryCardPaintState state;
    if (row == _hoverRow)
        state.hovered = _hoverControl;
    if (_drag && _drag->row == row)
        state.dragged = _drag->handle;
    if (const auto found = _highlights.find(row); found != _highlights.end())
        state.dropHighlight = found->second;
    return state;
}

int CategoryTreeView::laneOf(int row) const { return _lanes[std::size_t(row)]; }

// For "category-timer-12" the remainder 12 is parsed and looked up as a row. The result is empty
// for an unknown prefix, a remainder that is no number, a category without a row, and a control
// scrolled out of the viewport.
QRect CategoryTreeView::controlRect(const QString &key) const
{
    for (const KeyedControl &keyed : kKeyedControls) {
        if (!key.startsWith(keyed.prefix))
            continue;
        bool ok = false;
        const qint64 id = QStringView(key).mid(keyed.prefix.size()).toLongLong(&ok);
        const std::optional<int> row = ok ? _model->tree().rowOf(id) : std::nullopt;
        if (!row)
            return {};
        const CategoryCardGeometry geometry = geometryOf(*row);
        const QRect rect = keyed.control == CategoryCardControl::none ? geometry.badge : geometry.rectOf(keyed.control);
        return rect.intersects(viewport()->rect()) ? rect : QRect();
    }
    return {};
}

void CategoryTreeView::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    // The region, not its bounding box: two rows far apart repaint alone.
    const QRegion exposed = event->region();
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    for (int row = 0; row < int(_rects.size()); ++row) {
        // Left out here and painted after the others, so the lifted card lies above its
        // neighbours.
        if (_lift && row == _lift->row)
            continue;
        const QModelIndex index = _model->index(row);
        option.rect = visualRect(index);
        if (exposed.intersects(option.rect))
            itemDelegateForIndex(index)->paint(&painter, option, index);
    }
    if (_lift) {
        const QRect home = _rects[std::size_t(_lift->row)];
        // Only the vertical position follows the pointer. Subtracting the grab offset keeps the
        // pressed point of the card under it instead of making the card jump.
        const QRect proxy(home.left(), _lift->pointer.y() - _lift->grabOffset, home.width(), home.height());
        paintCategoryReorderProxy(painter, proxy.adjusted(0, 3, 0, -3), _lift->name,
                                  _liftAnimation->currentValue().toReal(), palette(), font());
    }
    if (_drag) {
        paintCategoryDragImage(painter, QRect(_drag->pointer + kDragImageOffset, kDragImageSize),
                               _drag->category.name(), palette(), font());
    }
}

void CategoryTreeView::resizeEvent(QResizeEvent *event)
{
    QAbstractItemView::resizeEvent(event);
    // width() includes the scroll bar, so its coming and going cannot flip the choice of lanes; it
    // only changes the viewport width, which the next branch handles. While _lanesFrom is not
    // positive, resizing keeps the current arrangement.
    if (_lanesFrom > 0 && (width() >= _lanesFrom) != _wide)
        _setWide(width() >= _lanesFrom);
    else if (viewport()->width() != _layoutWidth)
        _layoutRows();
    else
        updateGeometries();
}

void CategoryTreeView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint at = event->position().toPoint();
    const int row = _hitRow(at);
    _press = {row, row >= 0 ? geometryOf(row).controlAt(at) : CategoryCardControl::none, at};
    setFocus(Qt::MouseFocusReason);
}

void CategoryTreeView::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    if (_drag || _lift) {
        _moveDrag(at);
        return;
    }
    if ((event->buttons() & Qt::LeftButton) && _press.row >= 0 && isCardHandle(_press.control)
        && (at - _press.at).manhattanLength() >= kCardDragStartDistance) {
        // Sorting by slots needs the single column. With two lanes the sort handle starts a drag
        // onto another card instead, with the reorder intent.
        if (_press.control == CategoryCardControl::sortHandle && !_wide)
            _startLift(_press);
        else
            _startHandleDrag(_press);
        _moveDrag(at);
        return;
    }
    const int row = _hitRow(at);
    _setHover(row, row >= 0 ? geometryOf(row).controlAt(at) : CategoryCardControl::none);
}

void CategoryTreeView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (_drag || _lift) {
        _finishDrag(true);
        return;
    }
    // Taken and cleared in one step. The release must hit the same row and control as the press:
    // pressing the timer button and letting go over the delete button does nothing.
    const Press press = std::exchange(_press, {});
    const QPoint at = event->position().toPoint();
    if (press.row < 0 || !isCardButton(press.control) || _hitRow(at) != press.row
        || geometryOf(press.row).controlAt(at) != press.control)
        return;
    const QRect button = geometryOf(press.row).rectOf(press.control);
    if (_callbacks.control)
        _callbacks.control(_model->facts(press.row).category, press.control,
                           viewport()->mapToGlobal(button.bottomLeft()));
}

void CategoryTreeView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && (_drag || _lift)) {
        _finishDrag(false);
        return;
    }
    QAbstractItemView::keyPressEvent(event);
}

bool CategoryTreeView::viewportEvent(QEvent *event)
{
    switch (event->type()) {
    // Answered from the card geometry, since one row has several help texts. Returning true keeps
    // the base class from handling the event as well.
    case QEvent::ToolTip: {
        const auto *help = static_cast<QHelpEvent *>(event);
        const QString text = _toolTipAt(help->pos());
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, viewport());
        return true;
    }
    case QEvent::Leave:
        _setHover(-1, CategoryCardControl::none);
        break;
    default:
        break;
    }
    return QAbstractItemView::viewportEvent(event);
}

QString CategoryTreeView::_toolTipAt(QPoint viewportPoint) const
{
    const int row = _hitRow(viewportPoint);
    if (row < 0)
        return {};
    const CategoryCardGeometry geometry = geometryOf(row);
    const CategoryCardFacts &facts = _model->facts(row);
    if (geometry.badge.contains(viewportPoint))
        return overtime::badgeToolTip(facts.overtimeScore);
    return categoryCardToolTip(facts, geometry.controlAt(viewportPoint));
}

void CategoryTreeView::_setHover(int row, CategoryCardControl control)
{
    if (row == _hoverRow && control == _hoverControl)
        return;
    const int previous = _hoverRow;
    _hoverRow = row;
    _hoverControl = control;
    // Both the row left and the row entered repaint; -1 stands for no row and is skipped.
    for (const int changed : {previous, row}) {
        if (changed >= 0 && changed < int(_rects.size()))
            viewport()->update(visualRect(_model->index(changed)));
    }
    if (isCardHandle(control))
        viewport()->setCursor(Qt::OpenHandCursor);
    else if (isCardButton(control))
        viewport()->setCursor(Qt::PointingHandCursor);
    else
        viewport()->unsetCursor();
}

void CategoryTreeView::_startHandleDrag(const Press &press)
{
    const Category &category = _model->facts(press.row).category;
    _drag = std::make_unique<HandleDrag>(HandleDrag{
        .row = press.row,
        .category = category,
        .intent = press.control == CategoryCardControl::reparentHandle ? CategoryDragIntent::reparent
                                                                        : CategoryDragIntent::reorder,
        .handle = press.control,
        .pointer = press.at,
    });
    // Comes before the closed hand is set, because _setHover may unset the cursor. With the hover
    // cleared, the next control hovered after the drag counts as a change and gets its cursor.
    _setHover(-1, CategoryCardControl::none);
    viewport()->setCursor(Qt::ClosedHandCursor);
}

void CategoryTreeView::_startLift(const Press &press)
{
    const int row = press.row;
    // A press at y 130 with scroll offset 200 and a row top of 300 gives a grab offset of 30. The
    // target starts as the row itself, so a drop that never left its slot reports nothing.
    _lift = std::make_unique<Lift>(Lift{
        .row = row,
        .name = _model->facts(row).category.name(),
        .grabOffset = press.at.y() + verticalOffset() - _rects[std::size_t(row)].top(),
        .pointer = press.at,
        .target = row,
    });
    _setHover(-1, CategoryCardControl::none);
    viewport()->setCursor(Qt::ClosedHandCursor);
    viewport()->setAccessibleName(_lift->name + u" kategorisi sıralanıyor"_s);
    _liftAnimation->start();
}

void CategoryTreeView::_moveDrag(QPoint viewportPoint)
{
    if (_lift) {
        _lift->pointer = viewportPoint;
        const int top = viewportPoint.y() + verticalOffset() - _lift->grabOffset;
        const int last = std::max(0, int(_rects.size()) - 1);
        // Rounds to the nearest slot: a top at 2.6 row heights gives floor(3.1) = 3, one at 2.4
        // gives floor(2.9) = 2. The clamp below holds positions beyond either end at the first or
        // last row.
        const int slot = int(std::floor((top + kCategoryRowHeight / 2.0) / kCategoryRowHeight));
        _lift->target = std::clamp(slot, 0, last);
    } else if (_drag) {
        _drag->pointer = viewportPoint;
        const int row = _hitRow(viewportPoint);
        // A reorder drop onto a card also needs the two lanes, since the single column sorts by
        // lifting.
        const bool takes = row >= 0 && (_wide || _drag->intent == CategoryDragIntent::reparent)
                           && acceptsCategoryDrop(_drag->category, _drag->intent, _model->facts(row).category);
        _setDropTarget(takes ? std::optional(row) : std::nullopt);
    } else {
        return;
    }
    viewport()->update();
    const int y = viewportPoint.y();
    // Started only when idle: start() on a running QTimer begins its interval anew, so steady
    // mouse moves could keep putting off the tick.
    if ((y < kTreeAutoScrollEdge || y > viewport()->height() - kTreeAutoScrollEdge) && !_autoScroll->isActive())
        _autoScroll->start();
}

void CategoryTreeView::_finishDrag(bool drop)
{
    _autoScroll->stop();
    if (_lift) {
        // Copied and cleared before the callback runs, because the callback may change the model
        // and so reset this view.
        const Lift lift = *_lift;
        _lift.reset();
        _liftAnimation->stop();
        viewport()->setAccessibleName({});
        viewport()->unsetCursor();
        viewport()->update();
        // The second argument is the row's final index, not a position to insert before: row 1 let
        // go in slot 3 reports 1 and 3.
        if (drop && lift.target != lift.row && _callbacks.reorder)
            _callbacks.reorder(lift.row, lift.target);
        return;
    }
    if (!_drag)
        return;
    const HandleDrag drag = *_drag;
    const std::optional<int> target = _dropTarget;
    _drag.reset();
    _setDropTarget(std::nullopt);
    viewport()->unsetCursor();
    viewport()->update();
    if (drop && target && _callbacks.drop)
        _callbacks.drop(drag.category, drag.intent, _model->facts(*target).category);
}

void CategoryTreeView::_setDropTarget(std::optional<int> row)
{
    if (row == _dropTarget)
        return;
    _dropTarget = row;
    // A row that is still fading out keeps its level and rises from there. The former target stays
    // in the map until it has faded.
    if (row)
        _highlights.try_emplace(*row, 0.0);
    _highlightFade->start();
}

void CategoryTreeView::_stepHighlights()
{
    for (auto entry = _highlights.begin(); entry != _highlights.end();) {
        const bool shown = entry->first == _dropTarget;
        // A new target is full after seven ticks, as 7 * 0.15 = 1.05 is clamped to 1; the others
        // sink at the same pace and are erased at 0.
        entry->second = std::clamp(entry->second + (shown ? kDropHighlightStep : -kDropHighlightStep), 0.0, 1.0);
        if (entry->first < int(_rects.size()))
            viewport()->update(visualRect(_model->index(entry->first)));
        entry = !shown && entry->second <= 0 ? _highlights.erase(entry) : std::next(entry);
    }
    const bool settled = std::ranges::all_of(_highlights, [&](const auto &entry) {
        return entry.first == _dropTarget ? entry.second >= 1 : entry.second <= 0;
    });
    if (settled)
        _highlightFade->stop();
}

void CategoryTreeView::_autoScrollStep()
{
    const QPoint pointer = _lift ? _lift->pointer : _drag ? _drag->pointer : QPoint();
    const int height = viewport()->height();
    const int y = pointer.y();
    // The signed distance into the edge zone, growing further outside the viewport: with a height
    // of 600, y = 10 gives 10 - 36 = -26 and y = 580 gives 580 - 564 = 16.
    const int overlap = y < kTreeAutoScrollEdge ? y - kTreeAutoScrollEdge : y > height - kTreeAutoScrollEdge ? y - (height - kTreeAutoScrollEdge) : 0;
    if ((!_lift && !_drag) || overlap == 0) {
        _autoScroll->stop();
        return;
    }
    QScrollBar *bar = verticalScrollBar();
    // The extra pixel keeps the slowest scroll moving: an overlap of 1 rounds to 0 but still
    // scrolls by 1, while -26 gives -10 - 1 = -11.
    bar->setValue(bar->value() + int(std::lround(overlap * kTreeAutoScrollSpeed)) + (overlap > 0 ? 1 : -1));
    // The content has moved under a resting pointer, so the target must be worked out again.
    _moveDrag(pointer);
}

} // namespace orvel
