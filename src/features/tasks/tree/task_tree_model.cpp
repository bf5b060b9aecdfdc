/*
 * Turns a task tree build into the rows of a Qt list model: section headers, and task rows that
 * hold one task in the flat layout or tasks side by side in the two-column one. Rows are entries,
 * each pointing at a run in one flat list of cells; facts are kept by cell number and heights by
 * row, both worked out when first asked for. A new build comes in through setBuild, which resets
 * the model or, when the rows stay the same, swaps the tasks beneath them and signals just the
 * rows that differ. Task heights need the measures and the layout width set first.
 */
#include "features/tasks/tree/task_tree_model.h"

#include "features/tasks/tree/row/task_row_geometry.h"

#include <algorithm>
#include <numeric>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kTaskTreeSectionSpace = 10; // after each section of the two-column layout
constexpr int kTaskTreeEndSpace = 12;     // below the last row
// The facts kept for the rows painted or pointed at: a few screens of the densest layout.
constexpr std::size_t kTaskTreeKeptFacts = 256;

// A task with id 42 gives "task-tree-42"; one without an id falls back to 0, so several such tasks
// would share the key "task-tree-0".
QString taskTreeRowKeyOf(const Task &task) { return u"task-tree-"_s + QString::number(task.id().value_or(0)); }

// A handle as a row's description reads it: the label, then the hint.
QString spokenHandle(const TaskReorderHandleSemantics &handle) { return handle.label + u". "_s + handle.hint; }

// The same rows: the same tasks (by their place in the list), depths and sections.
bool sameTaskTreeRows(const TaskTreeBuild &shown, const TaskTreeBuild &next)
{
    // Equal sizes are settled first, since both loops below index the two builds with one counter.
    if (shown.rows.size() != next.rows.size() || shown.sections.size() != next.sections.size())
        return false;
    for (std::size_t index = 0; index < shown.rows.size(); ++index) {
        const TaskVisibleRowRef &a = shown.rows[index];
        const TaskVisibleRowRef &b = next.rows[index];
        // The two builds hold their own Task objects, so pointers can't be compared; each task is
        // turned into its place in its own list. The bool test comes before that, so when a.task
        // is set, b.task is set as well and can be dereferenced.
        if (a.depth != b.depth || a.sectionIndex != b.sectionIndex || bool(a.task) != bool(b.task) ||
            (a.task && shown.shape->indexOf(*a.task) != next.shape->indexOf(*b.task)))
            return false;
    }
    for (std::size_t index = 0; index < shown.sections.size(); ++index) {
        const TaskCategorySection &a = shown.sections[index].section;
        const TaskCategorySection &b = next.sections[index].section;
        if (a.category != b.category || a.title != b.title || a.depth != b.depth)
            return false;
    }
    return true;
}

// Everything of the row context that rows show besides their own tasks.
bool sameTaskTreeRowLook(const TaskTreeRowContext &a, const TaskTreeRowContext &b)
{
    // Platforms count as the same by id and name alone, in the same order. The four-iterator form
    // of std::equal also answers false for lists of different lengths, without reading past the
    // shorter one.
    const auto samePlatforms = [](const std::vector<CreatorPlatform> &x, const std::vector<CreatorPlatform> &y) {
        return std::equal(x.begin(), x.end(), y.begin(), y.end(), [](const CreatorPlatform &p, const CreatorPlatform &q) {
            return p.id() == q.id() && p.name() == q.name();
        });
    };
    return a.categories == b.categories && samePlatforms(a.platforms, b.platforms) && a.categoryNames == b.categoryNames &&
           a.platformNames == b.platformNames && a.categoryOvertimeSignals == b.categoryOvertimeSignals &&
           a.categoryPriorities == b.categoryPriorities && a.inlineSubtaskTaskId == b.inlineSubtaskTaskId &&
           a.groupByCategory == b.groupByCategory;
}

// How a task row of `shown` shows in `next`, the row context being the same.
struct TaskRowChange {
    // Anything else: its task, or what the build adds to it (the subtree's time and progress,
    // a shown child, the highlight).
    bool shows = false;
    // Another height: what its lines show changed (the order keeps its parent, routine, category
    // and flags). A dense row gives its title one line, whatever it says.
    bool mayResize = false;
};

// `a` is the task as `shown` has it and `b` the same task in `next`; each is looked up only in its
// own build. For example, a task whose title alone changed gives shows = true in both layouts, but
// mayResize = true only when `dense` is false. Whatever sets mayResize also sets shows, which
// _takeRowsOver relies on to drop a row's facts before measuring it again.
TaskRowChange taskRowChange(const TaskTreeBuild &shown, const Task &a, const TaskTreeBuild &next, const Task &b,
                            bool dense)
{
    // The highlighted row is compared by its task's id, not by row number, and a highlighted
    // header matches no task.
    const auto highlighted = [](const TaskTreeBuild &build, const Task &task) {
        return build.highlightedRow && build.rows[std::size_t(*build.highlightedRow)].task
               && build.rows[std::size_t(*build.highlightedRow)].task->id() == task.id();
    };
    const bool sameTask = a.fields() == b.fields();
    const bool sameTotals = shown.totalSecondsOf(a) == next.totalSecondsOf(b);
    const bool shownChild = shown.hasShownChild(a);
    const bool sameChild = shownChild == next.hasShownChild(b);
    const bool sameLines = sameTask
                           || !((!dense && a.title() != b.title()) || a.createdAt() != b.createdAt()
                                || a.routineDate() != b.routineDate() || a.plannedDate() != b.plannedDate()
                                || a.estimatedMinutes() != b.estimatedMinutes() || a.priority() != b.priority()
                                || a.platformId() != b.platformId());
    TaskRowChange change;
    change.mayResize = !sameLines || !sameTotals || !sameChild;
    // Progress is compared only for a task that had a shown child; if that child has come or gone,
    // sameChild already reports the row.
    change.shows = !sameTask || !sameTotals || !sameChild || (shownChild && shown.progressOf(a) != next.progressOf(b))
                   || highlighted(shown, a) != highlighted(next, b);
    return change;
}

} // namespace

TaskTreeModel::TaskTreeModel(WorkerPool &workers, QObject *parent) : QAbstractListModel(parent), _workers(workers) {}

TaskTreeModel::~TaskTreeModel() = default;

// Takes a new build, which may be null: the model then has no rows, headers or index. When the
// rows can stay, _takeRowsOver does the work without a reset, so views keep their selection and
// scroll position; otherwise everything is made anew between beginResetModel and endResetModel.
void TaskTreeModel::setBuild(std::shared_ptr<const TaskTreeBuild> build, TaskTreeRowContext context, bool twoColumn)
{
    if (build && _keepsRows(*build, twoColumn)) {
        _takeRowsOver(std::move(build), std::move(context));
        return;
    }
    beginResetModel();
    // The old build is held until after endResetModel, because the cells point at its tasks until
    // _rebuildEntries replaces them.
    std::shared_ptr<const TaskTreeBuild> previous = std::exchange(_build, std::move(build));
    _context = std::move(context);
    _twoColumn = twoColumn;
    _index = _build ? std::make_unique<TaskRowBuildIndex>(*_build) : nullptr;
    _headers.clear();
    if (_build)
        for (int index = 0; index < int(_build->sections.size()); ++index)
            _headers.push_back(taskSectionHeaderFacts(*_build, index, _context.groupByCategory, twoColumn));
    _rebuildEntries();
    endResetModel();
    releaseTaskTreeBuild(_workers, std::move(previous));
}

bool TaskTreeModel::_keepsRows(const TaskTreeBuild &build, bool twoColumn) const
{
    // Rows stay only over the same order: the same places in a list ordered alike. A build
    // patched from the one shown has its rows by construction.
    return _build && twoColumn == _twoColumn && build.shape->sharesOrderWith(*_build->shape) &&
           build.manualOrderingAllowed == _build->manualOrderingAllowed &&
           (build.patchedFrom == _build->generation || sameTaskTreeRows(*_build, build));
}

// Gives the rows to compare in rising order without duplicates, which the merging of runs in
// _takeRowsOver needs. Every row is listed when the look changed or when `next` was not patched
// from the shown build.
std::vector<int> TaskTreeModel::_rowsToCheck(const TaskTreeBuild &shown, const TaskTreeBuild &next, bool all) const
{
    std::vector<int> rows;
    if (all || next.patchedFrom != shown.generation) {
        rows.resize(_entries.size());
        std::iota(rows.begin(), rows.end(), 0);
        return rows;
    }
    // Only the patched tasks' rows may show anything else; the headers show the same sections.
    for (const Task *task : next.patchedTasks)
        if (const auto found = locate(task->id().value_or(0)))
            rows.push_back(found->first);
    // Two patched tasks can stand in one row, side by side: found rows 7, 3, 7 become 3, 7.
    // Patched tasks that have no row were passed over above.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

// Swaps the build under unchanged rows. Entries, lanes and the task-to-row table stay valid as
// they are; the task pointers, index, headers, facts and some heights have to follow the new
// build. Signals go out only once all of these are in place, as their receivers may ask for data
// at once.
void TaskTreeModel::_takeRowsOver(std::shared_ptr<const TaskTreeBuild> build, TaskTreeRowContext context)
{
    // Another look of the rows (names, warnings, the inline bar) may change any of them.
    const bool lookChanged = !sameTaskTreeRowLook(context, _context);
    if (build == _build && !lookChanged)
        return;
    // `previous` keeps the old tasks alive to the end: the cells and kept facts still point at
    // them, and the comparison below reads them.
    std::shared_ptr<const TaskTreeBuild> previous = std::exchange(_build, std::move(build));
    _context = std::move(context);
    _index = std::make_unique<TaskRowBuildIndex>(*_build);
    const TaskTreeBuild &shown = *previous;
    const TaskTreeBuild &next = *_build;
    _headers.clear();
    for (int section = 0; section < int(next.sections.size()); ++section)
        _headers.push_back(taskSectionHeaderFacts(next, section, _context.groupByCategory, _twoColumn));
    // Only the rows that show something else are told and worked out again; the others keep
    // what they worked out, over the new list's tasks.
    std::vector<std::pair<int, int>> changedRows; // first and last row of each run
    bool resized = false;
    const std::vector<Task> &nextTasks = next.shape->tasks();
    // Both lists share one order, so a task's place in the old list finds it in the new one. This
    // has to happen before the loop over rows, which reads the new tasks through the cells.
    for (Cell &c : _cells)
        c.task = &nextTasks[shown.shape->indexOf(*c.task)];
    for (const int row : _rowsToCheck(shown, next, lookChanged)) {
        const Entry &e = _entries[std::size_t(row)];
        // A header that is checked counts as changed without a comparison, and so does every row
        // when the look changed.
        bool changed = e.header || lookChanged;
        bool mayResize = changed;
        for (int cell = 0; cell < e.cellCount; ++cell) {
            const Cell &c = _cells[std::size_t(e.firstCell + cell)];
            // The cell already points at the new task, so the old one is fetched from the same
            // place in the old list.
            const TaskRowChange change =
                taskRowChange(shown, shown.shape->tasks()[next.shape->indexOf(*c.task)], next, *c.task, _twoColumn);
            changed = changed || change.shows;
            mayResize = mayResize || change.mayResize;
        }
        if (changed)
            for (int cell = 0; cell < e.cellCount; ++cell)
                _facts.erase(e.firstCell + cell); // before its height is asked for again
        // Only a height that was known before can count as resized: a row at -1 was not measured
        // since its height was last cleared, so it is left to be measured on demand. A row going
        // from 40 to 56 sets `resized`; one measured again at 40 does not.
        if (mayResize) {
            const int before = _heights[std::size_t(row)];
            _heights[std::size_t(row)] = -1;
            resized = resized || (before >= 0 && _measures && rowHeight(row) != before);
        }
        if (!changed)
            continue;
        // Neighbouring rows join into one run, so rows 3, 4 and 7 become (3, 4) and (7, 7), and
        // two signals go out instead of three.
        if (!changedRows.empty() && changedRows.back().second == row - 1)
            changedRows.back().second = row;
        else
            changedRows.emplace_back(row, row);
    }
    // What is left was kept by rows that show the same: it moves over to the new list's tasks.
    for (auto &[cell, facts] : _facts)
        facts.task = _cells[std::size_t(cell)].task;
    // The list view answers dataChanged with a repaint alone, so new heights reach it through
    // layoutChanged, sent once however many rows were resized.
    if (resized) {
        Q_EMIT layoutAboutToBeChanged();
        Q_EMIT layoutChanged();
    }
    for (const auto &[first, last] : changedRows)
        Q_EMIT dataChanged(index(first), index(last));
    releaseTaskTreeBuild(_workers, std::move(previous));
}

void TaskTreeModel::setTwoColumn(bool twoColumn)
{
    if (twoColumn == _twoColumn)
        return;
    // Handing over the shown build with the other layout fails _keepsRows, so the model resets and
    // rebuilds its entries.
    setBuild(_build, _context, twoColumn);
}

// Keeps the pointer without owning it, so the measures must outlive their use here. Heights are
// cleared even when the same pointer comes again, as the values behind it may differ. No signal is
// sent; the caller has to lay the rows out again.
void TaskTreeModel::setMeasures(const TaskRowMeasures *measures)
{
    _measures = measures;
    std::fill(_heights.begin(), _heights.end(), -1);
}

// Heights depend on the width, so a new one clears them all; as with setMeasures, no signal tells
// the views.
void TaskTreeModel::setLayoutWidth(int width)
{
    if (width == _width)
        return;
    _width = width;
    std::fill(_heights.begin(), _heights.end(), -1);
}

// Makes the entries and cells from the current build. Facts, heights and the task-to-row table are
// keyed by cell, row and place, so all three are dropped together with the old rows.
void TaskTreeModel::_rebuildEntries()
{
    _entries.clear();
    _cells.clear();
    _rowOfTask.clear();
    if (_build) {
        if (_twoColumn)
            _addTwoColumnEntries();
        else
            _addFlatEntries();
        // The end space becomes part of the last row's height. In the two-column layout it adds to
        // the section space already there: 10 + 12 = 22, besides the row's own spacing.
        if (!_entries.empty())
            _entries.back().spacingAfter += kTaskTreeEndSpace;
    }
    _facts.clear();
    _heights.assign(_entries.size(), -1);
}

void TaskTreeModel::_addFlatEntries()
{
    _entries.reserve(_build->rows.size());
    _cells.reserve(_build->rows.size());
    for (const TaskVisibleRowRef &row : _build->rows) {
        if (!row.task) {
            // A header owns no cells; its firstCell merely marks where the next task's cell will
            // go.
            _entries.push_back({.header = true, .sectionIndex = row.sectionIndex, .firstCell = int(_cells.size())});
            continue;
        }
        _entries.push_back({.sectionIndex = row.sectionIndex, .firstCell = int(_cells.size()), .cellCount = 1});
        // Depth counts from 1 below the header level: a task at depth 0 in the build gets 1 here.
        _cells.push_back({row.task, row.depth + 1, 0});
    }
}

// Lays each section's roots out through the projection, which says which tasks share a row, their
// lanes and the space after it. Headers come from the sections themselves here, so a section
// without roots still gets one.
void TaskTreeModel::_addTwoColumnEntries()
{
    const TaskTreeBuild &build = *_build;
    const StableTreeProjection<const Task *, qint64> projection(
        [](const Task *const &task) { return task->id().value_or(0); },
        [&build](const Task *const &task) { return build.shownChildren(*task); },
        [](const qint64 &id) { return QString::number(id); }, StableTreeSpacing{2, 4, 10});
    for (int sectionIndex = 0; sectionIndex < int(build.sections.size()); ++sectionIndex) {
        const TaskCategorySectionRoots &section = build.sections[std::size_t(sectionIndex)];
        const int sectionDepth = int(section.section.depth);
        _entries.push_back({.header = true, .sectionIndex = sectionIndex, .firstCell = int(_cells.size())});
        for (const auto &row : projection.project(section.roots)) {
            Entry entry{.sectionIndex = sectionIndex,
                        .lanes = row.lanes,
                        .spacingAfter = int(row.spacingAfter),
                        .firstCell = int(_cells.size()),
                        .cellCount = int(row.cells.size())};
            for (const auto &cell : row.cells)
                _cells.push_back({cell.item, sectionDepth + cell.depth + 1, cell.lane});
            _entries.push_back(entry);
        }
        // The space goes to whatever entry is last, which is the header itself when the section
        // has no rows.
        _entries.back().spacingAfter += kTaskTreeSectionSpace;
    }
}

int TaskTreeModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(_entries.size()); }

// A row with two cells still has a single key and display text, those of its first cell, while the
// accessible texts join all its cells, as in "Write, Draw".
QVariant TaskTreeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(_entries.size()))
        return {};
    const int row = index.row();
    const Entry &e = entry(row);
    if (e.header) {
        const TaskSectionHeaderFacts &header = headerFacts(row);
        switch (role) {
        case TaskTreeView::keyRole:
            return u"desktop-task-section-"_s +
                   taskVisibleSectionIdentity(_build->sections[std::size_t(e.sectionIndex)].section);
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return header.label;
        case Qt::AccessibleDescriptionRole:
            return header.reorder.canMove ? spokenHandle(groupHandleSemantics(header.label)) : QVariant();
        default:
            return {};
        }
    }
    switch (role) {
    case TaskTreeView::keyRole:
        return taskTreeRowKeyOf(*cell(row, 0).task);
    case Qt::DisplayRole:
        return cell(row, 0).task->title();
    case Qt::AccessibleTextRole:
    case Qt::AccessibleDescriptionRole: {
        QStringList parts;
        for (int cellIndex = 0; cellIndex < e.cellCount; ++cellIndex) {
            const TaskRowFacts &rowFacts = facts(row, cellIndex);
            if (role == Qt::AccessibleTextRole)
                parts << rowFacts.task->title();
            else if (rowFacts.reorderable)
                parts << spokenHandle(taskHandleSemantics(*rowFacts.task));
        }
        return parts.isEmpty() ? QVariant() : QVariant(parts.join(u", "_s));
    }
    case runningTimerRole:
        // The check that a timer runs at all matters: ids are optional, so a task without one
        // would otherwise equal the empty running id.
        for (int cellIndex = 0; cellIndex < e.cellCount; ++cellIndex)
            if (_runningTaskId && cell(row, cellIndex).task->id() == _runningTaskId)
                return true;
        return false;
    default:
        return {};
    }
}

// Works a cell's facts out on first use and keeps them. The returned reference lasts only until
// they are dropped, by forgetFacts or by a new build, so callers must not hold on to it.
const TaskRowFacts &TaskTreeModel::facts(int row, int index) const
{
    const int cellIndex = entry(row).firstCell + index;
    auto known = _facts.find(cellIndex);
    if (known == _facts.end())
        known = _facts.emplace(cellIndex, _factsOf(row, index)).first;
    return known->second;
}

TaskRowFacts TaskTreeModel::_factsOf(int row, int index) const
{
    const Cell &c = cell(row, index);
    return taskRowFacts(*c.task, c.depth, entry(row).sectionIndex, _twoColumn, *_index, _context);
}

// Drops everything at once when over the limit: 256 kept facts stay, 257 are all cleared and
// worked out again on demand.
void TaskTreeModel::forgetFacts()
{
    if (_facts.size() > kTaskTreeKeptFacts)
        _facts.clear();
}

const TaskSectionHeaderFacts &TaskTreeModel::headerFacts(int row) const
{
    return _headers[std::size_t(entry(row).sectionIndex)];
}

// A row with fewer than two lanes gives its cell the whole width. Otherwise the right lane takes
// what the division leaves over: with 101 pixels besides the gap, lane 0 gets 50 and the other 51.
QRect TaskTreeModel::cellRect(int row, int index, const QRect &rowRect) const
{
    const Entry &e = entry(row);
    if (e.lanes < 2)
        return rowRect;
    const int laneWidth = (rowRect.width() - kLaneGap) / 2;
    const int lane = cell(row, index).lane;
    if (lane == 0)
        return QRect(rowRect.left(), rowRect.top(), laneWidth, rowRect.height());
    return QRect(rowRect.left() + laneWidth + kLaneGap, rowRect.top(), rowRect.width() - laneWidth - kLaneGap,
                 rowRect.height());
}

int TaskTreeModel::_cellHeight(int row, int index, int width) const
{
    // Sizing goes over every row of a new build; the facts it works out are not kept.
    const auto heightOf = [&](const TaskRowFacts &facts) {
        return taskRowGeometry(QRect(0, 0, width, 0), facts, *_measures).height;
    };
    const auto known = _facts.find(entry(row).firstCell + index);
    return known != _facts.end() ? heightOf(known->second) : heightOf(_factsOf(row, index));
}

// The height of the tallest cell plus the space after the row, remembered until cleared to -1.
// Cells of 40 and 56 with a spacing of 4 give 60. Without measures a task row counts as its
// spacing alone, and that is remembered too until setMeasures clears it.
int TaskTreeModel::rowHeight(int row) const
{
    int &known = _heights[std::size_t(row)];
    if (known >= 0)
        return known;
    const Entry &e = entry(row);
    int height = 0;
    if (e.header) {
        height = taskSectionHeaderGeometry(QRect(0, 0, _width, 0), headerFacts(row)).height;
    } else if (_measures) {
        const QRect rowRect(0, 0, _width, 0);
        for (int index = 0; index < e.cellCount; ++index)
            height = std::max(height, _cellHeight(row, index, cellRect(row, index, rowRect).width()));
    }
    known = height + e.spacingAfter;
    return known;
}

// Gives the row and the cell within it, or nothing when the task has no row. Tasks without an id
// are entered under 0, where a later one replaces an earlier one.
std::optional<std::pair<int, int>> TaskTreeModel::locate(qint64 taskId) const
{
    // Most builds are never asked: the table is made on the first question.
    if (_rowOfTask.isEmpty() && !_cells.empty()) {
        _rowOfTask.reserve(qsizetype(_cells.size()));
        for (int row = 0; row < int(_entries.size()); ++row)
            for (int index = 0; index < _entries[std::size_t(row)].cellCount; ++index)
                _rowOfTask.insert(cell(row, index).task->id().value_or(0), {row, index});
    }
    const auto found = _rowOfTask.constFind(taskId);
    return found == _rowOfTask.constEnd() ? std::nullopt : std::optional(*found);
}

// Walks the entries from the top, so its cost grows with the number of rows.
std::optional<int> TaskTreeModel::rowOfSection(int sectionIndex) const
{
    for (int row = 0; row < int(_entries.size()); ++row)
        if (_entries[std::size_t(row)].header && _entries[std::size_t(row)].sectionIndex == sectionIndex)
            return row;
    return std::nullopt;
}

TaskRowReorder TaskTreeModel::reorderOf(const Task &task, int sectionIndex) const
{
    return _index ? _index->reorder().of(task, sectionIndex) : TaskRowReorder{};
}

// Tells the rows of both the old and the new running task, with only the timer's role, so nothing
// is measured again.
void TaskTreeModel::setRunningTaskId(std::optional<qint64> taskId)
{
    if (taskId == _runningTaskId)
        return;
    const std::optional<qint64> previous = _runningTaskId;
    // Set before the signals, so that data() already answers for the new task when a view asks.
    _runningTaskId = taskId;
    std::optional<int> firstRow;
    for (const std::optional<qint64> &id : {previous, taskId}) {
        if (!id)
            continue;
        const auto found = locate(*id);
        // When the timer passes between two tasks of one row, that row is signalled once; a task
        // without a row is skipped.
        if (!found || found->first == firstRow)
            continue;
        firstRow = firstRow.value_or(found->first);
        const QModelIndex changed = index(found->first);
        Q_EMIT dataChanged(changed, changed, {runningTimerRole});
    }
}

} // namespace orvel
