/*
 * Updates and places the count, the search field, four buttons and the sort drop-down. User input
 * leaves through the callbacks in _actions, whose handlers change no stored state here; the page
 * answers with setState, which compares the new state with the previous one and touches the parts
 * that differ. Geometry comes from _placesFor, which heightForWidth and _relayout share, so the
 * reported height and the applied places rest on the same calculation. _relayout runs on a resize
 * and when the trash or grouping texts change.
 */
#include "features/tasks/page/tasks_page_toolbar.h"

#include "ui/widgets/desktop_workspace_search_field.h"
#include "ui/widgets/elided_label.h"
#include "features/tasks/page/task_sort_mode_dropdown.h"
#include "features/tasks/page/tasks_page_toolbar_control.h"

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kToolbarRowHeight = 40;
constexpr int kToolbarGap = 8;
// The width kept for the count when it sits beside the search; the search field shrinks first.
constexpr int kToolbarWrapMinCount = 120;

// The controls laid left to right on lines no wider than `width`, each line right-aligned,
// starting at `top`; returns the bottom of the last line.
int wrapRightAligned(const std::vector<QSize> &sizes, int width, int top, std::vector<QRect> &out)
{
    std::size_t first = 0;
    int y = top;
    while (first < sizes.size()) {
        std::size_t last = first;
        // The first control of a line is taken even when it is wider than the line, so the loop
        // moves on with every pass. Its x is then negative and it sticks out on the left.
        int used = sizes[first].width();
        // Three 40 px controls need 40 + 8 + 40 + 8 + 40 = 136, so at width 130 two share a line
        // (88) and the third starts the next.
        while (last + 1 < sizes.size() && used + kToolbarGap + sizes[last + 1].width() <= width)
            used += kToolbarGap + sizes[++last].width();
        int lineHeight = 0;
        int x = width - used;
        for (std::size_t at = first; at <= last; ++at) {
            out.push_back(QRect(QPoint(x, y), sizes[at]));
            x += sizes[at].width() + kToolbarGap;
            lineHeight = std::max(lineHeight, sizes[at].height());
        }
        y += lineHeight + kToolbarGap;
        first = last + 1;
    }
    // Every line added a gap below itself, and the last one is taken back here. An empty list
    // would give a bottom above `top`; the caller passes five sizes.
    return y - kToolbarGap;
}

} // namespace

TasksPageToolbar::TasksPageToolbar(TasksPageToolbarActions actions, QWidget *parent)
    : QWidget(parent), _actions(std::move(actions)), _count(new ElidedLabel({}, this)),
      _search(new DesktopWorkspaceSearchField(
          u"task-search"_s, u"Görev ara  Ctrl+F"_s,
          [this](const QString &text) {
              // _actions is declared before the child widgets, so it is already initialised when
              // they are built with these handlers. Each callback may be empty.
              if (_actions.searchChanged)
                  _actions.searchChanged(text);
          },
          [this] {
              if (_actions.searchCleared)
                  _actions.searchCleared();
          },
          this)),
      _recurrence(new TasksPageToolbarControl(u"task-recurrence-create"_s, OrvelIcon::repeat, this)),
      _trash(new TasksPageToolbarControl(u"task-trash"_s, OrvelIcon::deleteBin, this)),
      _completed(new TasksPageToolbarControl(u"task-show-completed"_s, OrvelIcon::taskAlt, this)),
      _grouping(new TasksPageToolbarControl(u"task-group-category"_s, OrvelIcon::folder, this)),
      _sort(new TaskSortModeDropdown(
          [this](TaskSortMode mode) {
              if (_actions.sortChosen)
                  _actions.sortChosen(mode);
          },
          this))
{
    _count->setObjectName(u"task-count"_s);
    _sort->setObjectName(u"task-sort-mode"_s);
    _recurrence->setTexts({}, u"Tekrarlı görev oluştur"_s);
    // The action is captured by copy, and the control is the connection's context, so the handler
    // lives exactly as long as the control can use it.
    const auto wire = [](TasksPageToolbarControl *control, const std::function<void()> &action) {
        connect(control, &QAbstractButton::clicked, control, [action] {
            if (action)
                action();
        });
    };
    wire(_recurrence, _actions.createRecurring);
    wire(_trash, _actions.openTrash);
    wire(_completed, _actions.toggleCompleted);
    wire(_grouping, _actions.toggleGrouping);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Applies the default state so the parts have contents before the page sends its own; its
    // counts are unset, which shows the loading text.
    setState({});
}

void TasksPageToolbar::setState(const TasksPageToolbarState &state)
{
    // The page hands its state on every build, mostly unchanged: a control is set again only
    // when its part changed, so an unchanged control is neither laid out nor painted again.
    const std::optional<TasksPageToolbarState> before = std::exchange(_state, state);
    // `before` is empty on the first call alone, and then every part counts as changed.
    const auto changed = [&](auto part) { return !before || part(*before) != part(state); };
    if (changed([](const TasksPageToolbarState &s) { return s.counts; }))
        _count->setText(state.counts ? u"%1 açık · %2 tamamlandı"_s.arg(state.counts->open).arg(state.counts->completed)
                                     : u"Yükleniyor…"_s);
    const bool trashChanged = changed([](const TasksPageToolbarState &s) { return s.trashCount; });
    if (trashChanged) {
        const bool trashed = state.trashCount > 0;
        _trash->setTexts(trashed ? u"Çöp %1"_s.arg(state.trashCount) : u"Çöp"_s,
                         trashed ? u"Çöp kutusu (%1)"_s.arg(state.trashCount) : u"Çöp kutusu"_s);
    }
    // These texts do not depend on the state, so the first call sets them for good.
    if (!before)
        _completed->setTexts(u"Tamamlananlar"_s, u"Tamamlananları göster"_s);
    if (changed([](const TasksPageToolbarState &s) { return s.showCompleted; }))
        _completed->setSelected(state.showCompleted);
    const bool groupingChanged = changed([](const TasksPageToolbarState &s) { return s.groupByCategory; });
    if (groupingChanged) {
        _grouping->setTexts(state.groupByCategory ? u"Kategori"_s : u"Serbest"_s,
                            state.groupByCategory ? u"Kategori gruplamasını kapat"_s : u"Kategoriye göre grupla"_s);
        _grouping->setSelected(state.groupByCategory);
    }
    if (changed([](const TasksPageToolbarState &s) { return s.sortMode; }))
        _sort->setMode(state.sortMode);
    if (changed([](const TasksPageToolbarState &s) { return s.searchText; }))
        _search->setQuery(state.searchText);
    // Only the labels of the trash and grouping controls change their widths.
    if (trashChanged || groupingChanged)
        _relayout();
}

// Puts the real controls into the forms that _placesFor assumes for the same width. Both ask
// taskToolbarLayoutFor, which keeps the drawn form and the reserved size in step.
void TasksPageToolbar::_applyForms(int width)
{
    const TaskToolbarLayout layout = taskToolbarLayoutFor(width);
    _trash->setLabelled(layout.trashLabelled);
    _completed->setLabelled(layout.completedLabelled);
    _grouping->setLabelled(layout.groupingLabelled);
    _sort->setCompact(layout.sortCompact);
}

// Works out the seven rectangles and the total height without changing a widget, so it can answer
// for a width the toolbar does not have yet. That is why it asks sizeFor with the form of that
// width and not for the controls' current size hints.
TasksPageToolbar::Places TasksPageToolbar::_placesFor(int width) const
{
    const TaskToolbarLayout layout = taskToolbarLayoutFor(width);
    // The controls' sizes in the forms this width gives them.
    const QSize recurrence = _recurrence->sizeFor(false);
    const QSize trash = _trash->sizeFor(layout.trashLabelled);
    const QSize completed = _completed->sizeFor(layout.completedLabelled);
    const QSize grouping = _grouping->sizeFor(layout.groupingLabelled);
    const QSize sort = _sort->sizeFor(layout.sortCompact);
    const int countHeight = _count->sizeHint().height();

    // In the order of the children: count, search, recurrence, trash, completed, grouping, sort.
    Places places;
    places.rects.assign(7, QRect());
    if (layout.arrangement == TaskToolbarArrangement::oneRow) {
        int x = width;
        // Works from the right edge inwards: x is where the next control ends, and after each one
        // it moves left by the control's width and a gap.
        const auto placeRight = [&](int index, QSize size) {
            x -= size.width();
            places.rects[std::size_t(index)] = QRect(QPoint(x, (kToolbarRowHeight - size.height()) / 2), size);
            x -= kToolbarGap;
        };
        // The order of these calls decides what is seen, not the indices. From left to right the
        // row reads count, recurrence, trash, search, completed, grouping, sort.
        placeRight(6, sort);
        placeRight(5, grouping);
        placeRight(4, completed);
        placeRight(1, QSize(int(layout.searchWidth), kToolbarRowHeight));
        placeRight(3, trash);
        placeRight(2, recurrence);
        // x already has the gap to the nearest control taken off, so the count may use the width
        // up to it; the clamp covers controls that fill the whole row.
        places.rects[0] = QRect(0, (kToolbarRowHeight - countHeight) / 2, std::max(0, x), countHeight);
        places.height = kToolbarRowHeight;
        return places;
    }
    int top = 0;
    if (layout.arrangement == TaskToolbarArrangement::countBesideSearch) {
        // At 400 px the search gets min(320, 400 - 8 - 120) = 272 and the count 120. From 448 px
        // the search stays at 320 and the count takes the rest.
        const int search = std::max(0, std::min(int(layout.searchWidth), width - kToolbarGap - kToolbarWrapMinCount));
        const int count = std::max(0, width - kToolbarGap - search);
        places.rects[0] = QRect(0, (kToolbarRowHeight - countHeight) / 2, count, countHeight);
        places.rects[1] = QRect(count + kToolbarGap, 0, search, kToolbarRowHeight);
        top = kToolbarRowHeight + kToolbarGap;
    } else {
        places.rects[0] = QRect(0, 0, width, countHeight);
        places.rects[1] = QRect(0, countHeight + kToolbarGap, width, kToolbarRowHeight);
        // QRect::bottom() is the last pixel row inside the rectangle, so the edge below it needs
        // the + 1.
        top = places.rects[1].bottom() + 1 + kToolbarGap;
    }
    std::vector<QRect> wrapped;
    places.height = wrapRightAligned({recurrence, trash, completed, grouping, sort}, width, top, wrapped);
    // The wrapped list starts with recurrence and follows the child order, so it fills indices 2
    // to 6 behind the count and the search.
    std::copy(wrapped.begin(), wrapped.end(), places.rects.begin() + 2);
    return places;
}

int TasksPageToolbar::heightForWidth(int width) const { return _placesFor(width).height; }

QSize TasksPageToolbar::sizeHint() const { return {1000, heightForWidth(std::max(width(), 1))}; }

void TasksPageToolbar::resizeEvent(QResizeEvent *) { _relayout(); }

void TasksPageToolbar::_relayout()
{
    _applyForms(width());
    const Places places = _placesFor(width());
    // Must keep the order of the indices in _placesFor, since rectangles and widgets are paired by
    // position.
    QWidget *parts[] = {_count, _search, _recurrence, _trash, _completed, _grouping, _sort};
    for (std::size_t at = 0; at < std::size(parts); ++at)
        parts[at]->setGeometry(places.rects[at]);
    // setFixedHeight also sets the minimum, which therefore tells the height applied last.
    // Changing the height can cause another resize, and this check ends the cycle once the height
    // for the width is in place.
    if (minimumHeight() != places.height)
        setFixedHeight(places.height);
}

} // namespace orvel
