/*
 * Turns a flat task list and its filter settings into the data of a tree view: which tasks show,
 * in which sections and rows, with summed seconds and completion progress. A shape holds the list
 * together with its order, kept as places in the list, so that a reloaded list ordering alike
 * shares the order and only maps the places onto its own tasks. A full build makes the shape, then
 * metrics and visibility, and only then the sections and rows, which read the visibility. After a
 * small change the previous build is copied and corrected along the ancestors of the changed
 * tasks; a change that the patch cannot carry falls back to the full build. Tasks are held as
 * pointers into the shape's list, so they are valid only as long as that list lives.
 */
#include "features/tasks/tree/task_tree_build.h"

#include "core/utils/text.h"
#include "core/utils/worker_pool.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <unordered_map>

namespace orvel {
namespace {

bool isCompleted(const Task &task) { return task.status() == TaskStatus::completed; }

// Patching costs a pass per changed task up its ancestry; past this share of the list, one
// walk over all of it is cheaper.
constexpr std::size_t kTaskTreePatchShare = 8;

// The atomic increment gives builds made on different threads different numbers, starting at 1. A
// patched build names the build it came from by this number.
std::uint64_t nextTaskTreeGeneration()
{
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

// Regular tasks first, then routine tasks, each in tree order for the mode; ungrouped, all at once.
std::vector<const Task *> pageOrderOf(const std::vector<Task> &tasks, TaskSortMode mode, bool groupByCategory)
{
    // Both lists hold pointers into `tasks`, so the vector must not grow or move while the order
    // is in use.
    std::vector<const Task *> regular;
    std::vector<const Task *> routine;
    regular.reserve(tasks.size());
    for (const Task &task : tasks)
        (groupByCategory && task.routineId() ? routine : regular).push_back(&task);
    // Each part is ordered on its own, so with regular tasks A and B and a routine task R the
    // result is A, B, R even where the mode alone would put R first.
    std::vector<const Task *> order = orderTaskTreeByMode(regular, mode);
    if (!routine.empty()) {
        const std::vector<const Task *> routineOrder = orderTaskTreeByMode(routine, mode);
        order.insert(order.end(), routineOrder.begin(), routineOrder.end());
    }
    return order;
}

// Lowered once per category here, rather than once for each task that carries the category.
std::map<qint64, QString> loweredTaskCategoryNames(const std::map<qint64, QString> &names)
{
    std::map<qint64, QString> lowered;
    for (const auto &[id, name] : names)
        lowered.emplace(id, name.toLower());
    return lowered;
}

// A null list becomes an empty one, so that the shape can dereference its list without checking.
std::shared_ptr<const std::vector<Task>> taskTreeListOrEmpty(const std::shared_ptr<const std::vector<Task>> &tasks)
{
    return tasks ? tasks : std::make_shared<const std::vector<Task>>();
}

// Equal in everything the page order, the roots, the children and the sections read.
bool taskTreeOrdersAlike(const Task &a, const Task &b)
{
    // Of the status only archived or not counts for the order. Ticking a task from open to
    // completed therefore leaves two lists alike, and the tick can be patched in.
    const auto archived = [](const Task &task) { return task.status() == TaskStatus::archived; };
    return a.id() == b.id() && a.parentId() == b.parentId() && a.routineId() == b.routineId() &&
           a.categoryId() == b.categoryId() && a.isPrioritized() == b.isPrioritized() &&
           a.sortOrder() == b.sortOrder() && a.createdAt() == b.createdAt() && a.plannedDate() == b.plannedDate() &&
           a.routineDate() == b.routineDate() && archived(a) == archived(b);
}

// Everything of the inputs a patched build keeps but the list and the recorded time.
bool sameTaskTreeFilters(const TaskTreeInputs &a, const TaskTreeInputs &b)
{
    // The search is compared in the form in which it is applied, so " Abc " and "abc" are the same
    // filter. The time totals are left out on purpose, since `changedTaskPlaces` finds their
    // differences.
    return a.sortMode == b.sortMode && a.groupByCategory == b.groupByCategory && a.showCompleted == b.showCompleted &&
           a.isSavingOrder == b.isSavingOrder && a.highlightTaskId == b.highlightTaskId &&
           trimEcma(a.searchText).toLower() == trimEcma(b.searchText).toLower() && a.categories == b.categories &&
           a.categoryNames == b.categoryNames;
}

// A task without an id, or without an entry in the totals, has 0 seconds of its own.
qint64 ownTaskSeconds(const std::map<qint64, qint64> &timeTotals, const Task &task)
{
    const auto found = task.id() ? timeTotals.find(*task.id()) : timeTotals.end();
    return found == timeTotals.end() ? 0 : found->second;
}

// The visibility walk from the roots, with the ids on the current path to stop at a cycle.
class TaskTreeVisibilityWalk {
public:
    TaskTreeVisibilityWalk(const TaskTreeShape &shape, std::optional<qint64> highlightTaskId, QString query,
                           bool showCompleted)
        : _shape(shape), _highlightTaskId(highlightTaskId), _query(std::move(query)), _showCompleted(showCompleted),
          _visible(shape.tasks().size(), false), _onPath(shape.tasks().size(), false)
    {
    }

    // Returns whether the task or anything below it is shown, so one match deep in the tree brings
    // up the whole path to it: if only a grandchild matches the query, its parent and the root are
    // shown too. The reverse does not hold, as a matching parent does not bring up its children.
    bool visit(const Task &task)
    {
        if (!task.id())
            return false; // never shown, and without children
        const std::size_t index = _shape.indexOf(task);
        if (_onPath[index])
            return false; // a parent cycle
        _onPath[index] = true;
        const bool matches = _query.isEmpty() || _shape.matchesSearch(task, _query);
        bool shown = matches && (_showCompleted || !isCompleted(task));
        // The recursive call stands left of `||` so that it runs for each child. The other way
        // round, the first shown child would end the evaluation and its later siblings would never
        // be marked visible.
        for (const Task *child : _shape.childrenOf(task))
            shown = visit(*child) || shown;
        // The highlighted task is shown against both the search and the completed filter, and its
        // ancestors follow through the return value.
        if (task.id() == _highlightTaskId)
            shown = true;
        // Cleared on the way out, so that only a task met again on its own path counts as a cycle.
        _onPath[index] = false;
        if (shown)
            _visible[index] = true;
        return shown;
    }

    // Moves the result out, so the walk cannot be used afterwards.
    std::vector<bool> take() { return std::move(_visible); }

private:
    // Held by reference: the shape has to outlive the walk.
    const TaskTreeShape &_shape;
    std::optional<qint64> _highlightTaskId;
    QString _query;
    bool _showCompleted;
    std::vector<bool> _visible;
    std::vector<bool> _onPath;
};

// Both sums of the metrics, memoised per task, each with the tasks in progress to stop at a cycle.
class TaskTreeMetricsWalk {
public:
    TaskTreeMetricsWalk(const TaskTreeShape &shape, const std::map<qint64, qint64> &timeTotals)
        : _shape(shape), _own(shape.tasks().size(), 0), _totals(shape.tasks().size(), 0),
          _counts(shape.tasks().size(), {0, 0}), _state(shape.tasks().size(), State{})
    {
        // Without recorded time the own seconds stay 0 and the pass over the list is saved.
        if (timeTotals.empty())
            return;
        for (const Task *task : shape.pageOrder())
            if (task->id())
                if (const auto found = timeTotals.find(*task->id()); found != timeTotals.end())
                    _own[shape.indexOf(*task)] = found->second;
    }

    void visit(const Task &task)
    {
        totalSecondsFor(task);
        progressFor(task);
    }
    bool isMeasured(const Task &task) const
    {
        // True once both sums are final for the task. One without an id never gets there, because
        // both sums return early for it.
        const State &state = _state[_shape.indexOf(task)];
        return state.summed && state.counted;
    }

    TaskTreeMetrics take()
    {
        TaskTreeMetrics metrics;
        metrics.progress.assign(_counts.size(), 0.0);
        // The check on the total avoids a division by zero, so a task without descendants keeps a
        // progress of 0. With 1 of 4 descendants completed it becomes 0.25.
        for (std::size_t index = 0; index < _counts.size(); ++index)
            if (_state[index].counted && _counts[index].second > 0)
                metrics.progress[index] = double(_counts[index].first) / double(_counts[index].second);
        // Moved out last, since the loop above still reads the counts.
        metrics.totalSeconds = std::move(_totals);
        metrics.descendants = std::move(_counts);
        return metrics;
    }

private:
    // The two sums recurse separately, so each has its own pair of flags: one for being on the
    // current path, one for having a final value.
    struct State {
        bool summed = false;
        bool summing = false;
        bool counted = false;
        bool counting = false;
    };

    // A task's own seconds plus those of its whole subtree: 60 of its own with children of 30 and
    // 10 give 100. The result is stored, so a subtree reached again is not walked again.
    qint64 totalSecondsFor(const Task &task)
    {
        if (!task.id())
            return 0;
        const std::size_t index = _shape.indexOf(task);
        State &state = _state[index];
        if (state.summed)
            return _totals[index];
        if (state.summing)
            return _own[index]; // a cycle: only its own seconds, not memoised
        state.summing = true;
        qint64 total = _own[index];
        for (const Task *child : _shape.childrenOf(task))
            total += totalSecondsFor(*child);
        state.summing = false;
        state.summed = true;
        _totals[index] = total;
        return total;
    }

    // Completed and total descendants.
    std::pair<qint64, qint64> progressFor(const Task &task)
    {
        if (!task.id())
            return {0, 0};
        const std::size_t index = _shape.indexOf(task);
        State &state = _state[index];
        // A task met again on its own path adds no descendants, which ends the recursion. The
        // caller still counts it as one child.
        if (state.counting)
            return {0, 0};
        if (state.counted)
            return _counts[index];
        state.counting = true;
        std::pair<qint64, qint64> counts{0, 0};
        for (const Task *child : _shape.childrenOf(task)) {
            const auto [completed, total] = progressFor(*child);
            // The child itself plus everything below it: a child with 2 descendants of its own
            // adds 3 to the total.
            counts.second += 1 + total;
            counts.first += (isCompleted(*child) ? 1 : 0) + completed;
        }
        state.counting = false;
        state.counted = true;
        _counts[index] = counts;
        return counts;
    }

    const TaskTreeShape &_shape;
    std::vector<qint64> _own;
    std::vector<qint64> _totals;
    std::vector<std::pair<qint64, qint64>> _counts;
    std::vector<State> _state;
};

} // namespace

// The order of one list as places in it, so that a reloaded list that orders alike can take it
// over: the page order, the roots, the children by parent and the section plan.
TaskTreeShape::Order::Order(const TaskTreeInputs &inputs, const std::vector<Task> &tasks,
                            const std::vector<const Task *> &ordered)
    : sortMode(inputs.sortMode), groupByCategory(inputs.groupByCategory), categories(inputs.categories),
      sectionPlan(categories, groupByCategory, ordered, sortMode), childrenOfPlace(tasks.size()),
      siblingsOfPlace(tasks.size()), rootAt(tasks.size(), false)
{
    // The distance from the start of the list is the place, so this works only for pointers into
    // `tasks` itself, not for copies of a task.
    const auto placeOf = [&tasks](const Task *task) { return std::uint32_t(task - tasks.data()); };
    placeOfId.reserve(tasks.size());
    // With a duplicate id the first place is kept and the list is marked as not unique. Lookups by
    // id then give nothing and no build over this list is patched.
    for (std::size_t place = 0; place < tasks.size(); ++place)
        if (tasks[place].id() && !placeOfId.try_emplace(*tasks[place].id(), std::uint32_t(place)).second)
            uniqueIds = false;
    pageOrder.reserve(ordered.size());
    for (const Task *task : ordered)
        pageOrder.push_back(placeOf(task));
    // The plan's roots are positions in `ordered`, not places in the list, and must be translated
    // before they are stored.
    for (const std::size_t place : sectionPlan.roots()) {
        const Task *root = ordered[place];
        roots.push_back(placeOf(root));
        rootAt[placeOf(root)] = true;
        // A root may still name a parent, for instance one that is not in the list. Such roots and
        // routine tasks are left out here.
        if (!root->routineId() && !root->parentId())
            reorderableRoots.push_back(placeOf(root));
    }
    // Children grouped by parent id (an id not in the list too: its orphans are siblings), each
    // group in page order.
    std::unordered_map<qint64, std::uint32_t> groupOfParent;
    // Filled in only for tasks with a parent. For the others it stays 0, which is also a real
    // group, so check `parentId()` before reading it.
    std::vector<std::uint32_t> groupOf(ordered.size());
    std::vector<Range> groups; // counted in `second` first
    for (std::size_t at = 0; at < ordered.size(); ++at) {
        if (const std::optional<qint64> &parent = ordered[at]->parentId()) {
            const auto [found, added] = groupOfParent.try_emplace(*parent, std::uint32_t(groups.size()));
            if (added)
                groups.push_back({0, 0});
            ++groups[found->second].second;
            groupOf[at] = found->second;
        }
    }
    // Turns the counts into starting offsets: groups of 2, 1 and 3 children start at 0, 2 and 3,
    // and `children` gets 6 entries.
    std::uint32_t next = 0;
    for (Range &group : groups) {
        const std::uint32_t count = group.second;
        // The end is set back to the start because it serves as the write position while the
        // children are filled in.
        group = {next, next};
        next += count;
    }
    children.resize(next);
    // Going through `ordered` keeps siblings in page order. Each write moves its group's end on by
    // one, so the group of 3 starting at 3 ends as the range 3 to 6, with 6 excluded.
    for (std::size_t at = 0; at < ordered.size(); ++at)
        if (ordered[at]->parentId())
            children[groups[groupOf[at]].second++] = placeOf(ordered[at]);
    // Ranges may be copied only from here on, since their ends are not final before the children
    // are written.
    childRanges.reserve(groupOfParent.size());
    for (const auto &[parent, group] : groupOfParent)
        childRanges.emplace(parent, groups[group]);
    // The same ranges by place, which spares a lookup by id. A task's siblings include the task
    // itself; one without a parent or without children keeps the default range.
    for (std::size_t at = 0; at < ordered.size(); ++at) {
        const Task &task = *ordered[at];
        if (task.parentId())
            siblingsOfPlace[placeOf(&task)] = groups[groupOf[at]];
        if (task.id())
            if (const auto found = groupOfParent.find(*task.id()); found != groupOfParent.end())
                childrenOfPlace[placeOf(&task)] = groups[found->second];
    }
}

// Covers the settings only. Whether the tasks themselves order alike has to be checked separately.
bool TaskTreeShape::Order::fits(const TaskTreeInputs &inputs) const
{
    return inputs.sortMode == sortMode && inputs.groupByCategory == groupByCategory && inputs.categories == categories;
}

// Takes over the order of `previous` when the settings are equal and the tasks match place by
// place in all that the order reads; otherwise sorts anew. Either way the task pointers lead into
// this shape's own list, never into the previous one.
TaskTreeShape::TaskTreeShape(const TaskTreeInputs &inputs, const TaskTreeShape *previous)
    : _tasks(taskTreeListOrEmpty(inputs.tasks)), _categoryNames(inputs.categoryNames)
{
    const std::vector<Task> &tasks = *_tasks;
    // The sizes are compared first because `std::equal` is given no end for the previous list and
    // would read past it if that were shorter.
    const bool alike = previous && previous->_order->fits(inputs) && previous->tasks().size() == tasks.size() &&
                       std::equal(tasks.begin(), tasks.end(), previous->tasks().begin(), [](const Task &a, const Task &b) {
                           return &a.fields() == &b.fields() || taskTreeOrdersAlike(a, b); // shared fields are alike
                       });
    if (alike) {
        _order = previous->_order;
    } else {
        // Has to come before the order is made, which reads it.
        _pageOrder = pageOrderOf(tasks, inputs.sortMode, inputs.groupByCategory);
        _order = std::make_shared<const Order>(inputs, tasks, _pageOrder);
    }
    const auto tasksAt = [&tasks](const std::vector<std::uint32_t> &places) {
        std::vector<const Task *> pointers;
        pointers.reserve(places.size());
        for (const std::uint32_t place : places)
            pointers.push_back(&tasks[place]);
        return pointers;
    };
    if (alike) {
        _pageOrder = tasksAt(_order->pageOrder);
        // The lowered texts contain the category name, so they carry over only while the names are
        // the same.
        if (_categoryNames == previous->_categoryNames)
            _takeSearchTextsOver(*previous);
    }
    _roots = tasksAt(_order->roots);
    _reorderableRoots = tasksAt(_order->reorderableRoots);
    _children = tasksAt(_order->children);
}

// The list is compared by address: a reloaded list with equal content does not fit, though its
// order may still be taken over. A null list never fits, as the shape holds an empty one in its
// place.
bool TaskTreeShape::fits(const TaskTreeInputs &inputs) const
{
    return inputs.tasks.get() == _tasks.get() && _order->fits(inputs) && inputs.categoryNames == _categoryNames;
}

// A view into this shape's children, valid as long as the shape. It is empty for an id that no
// task names as parent, and works for a parent that is not in the list.
std::span<const Task *const> TaskTreeShape::childrenOfId(qint64 parentId) const
{
    const auto found = _order->childRanges.find(parentId);
    if (found == _order->childRanges.end())
        return {};
    return std::span<const Task *const>(_children.data() + found->second.first, found->second.second - found->second.first);
}

// Visibility is applied only here, so another search or filter needs no new order.
std::vector<TaskCategorySectionRoots> TaskTreeShape::sections(const std::function<bool(const Task &)> &isVisible) const
{
    return _order->sectionPlan.sections(_pageOrder, isVisible);
}

TaskTreeShape::SearchTexts TaskTreeShape::_searchTextsOf(const Task &task,
                                                         const std::map<qint64, QString> &loweredNames) const
{
    // Without a category, or with one that has no name, the text is empty and no non-empty query
    // matches it.
    const auto name = task.categoryId() ? loweredNames.find(*task.categoryId()) : loweredNames.end();
    return {task.title().toLower(), task.description().toLower(), name == loweredNames.end() ? QString() : name->second};
}

// A list ordered alike keeps the lowered texts of the tasks it shares with `previous`: a search
// over a patched list lowers only the tasks that changed.
void TaskTreeShape::_takeSearchTextsOver(const TaskTreeShape &previous)
{
    // No search has run on the previous shape, so nothing is lowered now either and the first
    // search will do it.
    if (previous._searchTexts.empty())
        return;
    // The places agree because both lists order alike. A task that does not share its fields
    // object with its predecessor is lowered anew.
    _searchTexts = previous._searchTexts;
    const std::map<qint64, QString> loweredNames = loweredTaskCategoryNames(_categoryNames);
    for (std::size_t index = 0; index < _tasks->size(); ++index) {
        const Task &task = (*_tasks)[index];
        if (&task.fields() != &previous.tasks()[index].fields())
            _searchTexts[index] = _searchTextsOf(task, loweredNames);
    }
}

// Expects a query that is already lowered. The first call lowers the texts of the whole list and
// keeps them, even though the method is const, so a build without a query does not pay for it.
bool TaskTreeShape::matchesSearch(const Task &task, const QString &loweredQuery) const
{
    if (_searchTexts.empty()) {
        const std::map<qint64, QString> loweredNames = loweredTaskCategoryNames(_categoryNames);
        _searchTexts.reserve(_tasks->size());
        for (const Task &each : *_tasks)
            _searchTexts.push_back(_searchTextsOf(each, loweredNames));
    }
    const SearchTexts &texts = _searchTexts[indexOf(task)];
    return texts.title.contains(loweredQuery) || texts.description.contains(loweredQuery) ||
           texts.categoryName.contains(loweredQuery);
}

// Null for an unknown id, and for any id once the list holds duplicates, since an id then no
// longer points to one task.
const Task *TaskTreeShape::taskWithId(qint64 id) const
{
    const auto found = _order->placeOfId.find(id);
    return found == _order->placeOfId.end() || !_order->uniqueIds ? nullptr : &(*_tasks)[found->second];
}

// The chain runs from the task itself up to its root, both included. There is none when ids are
// missing or repeated, when the parents form a cycle, or when the top is not a root.
std::optional<std::vector<const Task *>> TaskTreeShape::ancestryOf(const Task &task) const
{
    if (!_order->uniqueIds || !task.id())
        return std::nullopt;
    std::vector<const Task *> chain{&task};
    // A chain longer than the list has met a cycle.
    while (chain.size() <= _tasks->size()) {
        const Task &last = *chain.back();
        const Task *parent = last.parentId() ? taskWithId(*last.parentId()) : nullptr;
        if (!parent) {
            // The top has no parent or names one that is not in the list. It must also be a root,
            // because the visibility walk starts only from roots.
            if (!_order->rootAt[indexOf(last)])
                return std::nullopt;
            return chain;
        }
        chain.push_back(parent);
    }
    return std::nullopt;
}

std::vector<const Task *> TaskTreeBuild::shownChildren(const Task &task) const
{
    std::vector<const Task *> shown;
    if (!task.id())
        return shown;
    // The last condition drops a task that names itself as parent, which would otherwise appear
    // below itself.
    for (const Task *child : shape->childrenOf(task))
        if (child->id() && isVisible(*child) && child->id() != task.id())
            shown.push_back(child);
    return shown;
}

bool TaskTreeBuild::hasShownChild(const Task &task) const
{
    if (!task.id())
        return false;
    // The same test as in `shownChildren`, stopping at the first hit. Change both together, or a
    // task could claim children that it does not list.
    const std::span<const Task *const> children = shape->childrenOf(task);
    return std::any_of(children.begin(), children.end(), [&](const Task *child) {
        return child->id() && isVisible(*child) && child->id() != task.id();
    });
}

// The last owner hands the build to a worker, so that freeing a large tree does not hold up the
// calling thread. The caller has to move its pointer in: with a copy kept outside the count is 2,
// and the build is merely let go here.
void releaseTaskTreeBuild(WorkerPool &workers, std::shared_ptr<const TaskTreeBuild> build)
{
    if (build.use_count() == 1)
        workers.start([build = std::move(build)]() mutable { build.reset(); });
}

std::vector<bool> buildVisibleTasks(const TaskTreeShape &shape, std::optional<qint64> highlightTaskId,
                                    const QString &searchText, bool showCompleted)
{
    TaskTreeVisibilityWalk walk(shape, highlightTaskId, trimEcma(searchText).toLower(), showCompleted);
    // A task that cannot be reached from a root is never visited and stays hidden.
    for (const Task *root : shape.roots())
        walk.visit(*root);
    return walk.take();
}

TaskTreeMetrics buildTaskTreeMetrics(const TaskTreeShape &shape, const std::map<qint64, qint64> &timeTotals)
{
    // Every task is measured, the roots of the list first and then the rest by parent id, so a
    // cycle is entered where a walk over the children by parent id (ascending) would enter it.
    TaskTreeMetricsWalk walk(shape, timeTotals);
    std::vector<const Task *> rest;
    for (const Task *task : shape.pageOrder())
        if (!task->parentId())
            walk.visit(*task);
    // These are the tasks that no parentless task leads to, such as orphans and cycles. Those
    // without an id are skipped, because they would never count as measured.
    for (const Task *task : shape.pageOrder())
        if (task->parentId() && task->id() && !walk.isMeasured(*task))
            rest.push_back(task);
    // Stable, so that children of the same parent keep their page order.
    std::stable_sort(rest.begin(), rest.end(),
                     [](const Task *a, const Task *b) { return *a->parentId() < *b->parentId(); });
    for (const Task *task : rest)
        walk.visit(*task);
    return walk.take();
}

TaskTreeBuild buildTaskTree(const TaskTreeInputs &inputs, std::shared_ptr<const TaskTreeShape> shape)
{
    TaskTreeBuild build;
    // `shape` may be null or made for other inputs. It is then still passed on as the previous
    // one, so that its order can be taken over.
    build.shape =
        shape && shape->fits(inputs) ? std::move(shape) : std::make_shared<const TaskTreeShape>(inputs, shape.get());
    build.inputs = inputs;
    build.generation = nextTaskTreeGeneration();
    const TaskTreeShape &tree = *build.shape;
    // An empty list ends here with metrics, visibility and rows left empty, which is why such a
    // build is not used as the base of a patch.
    build.noTasks = tree.tasks().empty();
    if (build.noTasks)
        return build;

    // Measured without regard to the filters: hidden tasks count towards time and progress too.
    build.metrics = buildTaskTreeMetrics(tree, inputs.timeTotals);
    // Must come before the sections and rows, which ask `isVisible` about each task.
    build.visible = buildVisibleTasks(tree, inputs.highlightTaskId, inputs.searchText, inputs.showCompleted);
    const auto isVisible = [&build](const Task &task) { return build.isVisible(task); };
    build.sections = tree.sections(isVisible);
    // A search of nothing but spaces counts as no search.
    build.manualOrderingAllowed =
        !inputs.isSavingOrder && trimEcma(inputs.searchText).isEmpty() && inputs.sortMode == TaskSortMode::manual;

    build.rows = buildTaskVisibleRows([&tree](const Task &parent) { return tree.childrenOf(parent); }, build.sections,
                                      isVisible);
    // Without this check an unset highlight would equal the missing id of a task that has none.
    // The first matching row is taken.
    if (inputs.highlightTaskId)
        for (int index = 0; index < int(build.rows.size()); ++index)
            if (build.rows[index].task && build.rows[index].task->id() == inputs.highlightTaskId) {
                build.highlightedRow = index;
                break;
            }

    // The toolbar's counts: which tasks are visible does not depend on the order of siblings,
    // so the page order's roots and walk serve them too.
    for (const Task *root : tree.roots())
        if (root->id() && build.isVisible(*root))
            ++(isCompleted(*root) ? build.rootCounts.completed : build.rootCounts.open);
    return build;
}

namespace {

// The places whose task or recorded seconds differ between the list of `was` and the list of
// `now`, ordered alike; none past the share a patch is worth.
std::optional<std::vector<std::size_t>> changedTaskPlaces(const TaskTreeBuild &was, const TaskTreeShape &now,
                                                          const std::map<qint64, qint64> &timeTotals)
{
    const std::vector<Task> &before = was.shape->tasks();
    const std::vector<Task> &after = now.tasks();
    // A list of 80 tasks allows 11 changes. Both loops stop as soon as they hold one more, so a
    // large difference is not searched to its end.
    const std::size_t limit = after.size() / kTaskTreePatchShare + 1;
    std::vector<std::size_t> places;
    // An unchanged task of a patched list shares its fields with the one it was copied from.
    for (std::size_t place = 0; place < after.size() && places.size() <= limit; ++place)
        if (&before[place].fields() != &after[place].fields() && before[place].fields() != after[place].fields())
            places.push_back(place);
    const std::map<qint64, qint64> &timed = was.inputs.timeTotals;
    auto a = timed.begin();
    auto b = timeTotals.begin();
    // Both maps in id order: an id in one only, or with other seconds, changed.
    while ((a != timed.end() || b != timeTotals.end()) && places.size() <= limit) {
        // Example: 1:10, 3:5 against 1:10, 2:7, 3:6 passes over id 1 and reports ids 2 and 3.
        qint64 id = 0;
        if (b == timeTotals.end() || (a != timed.end() && a->first < b->first)) {
            id = (a++)->first;
        } else if (a == timed.end() || b->first < a->first) {
            id = (b++)->first;
        } else {
            id = a->first;
            // Both iterators advance inside the comparison, so it has to run whether or not the
            // seconds are equal.
            const bool same = (a++)->second == (b++)->second;
            if (same)
                continue;
        }
        // Time recorded for an id that is not in the list changes nothing shown and is dropped.
        if (const Task *task = now.taskWithId(id))
            places.push_back(now.indexOf(*task));
    }
    if (places.size() > limit)
        return std::nullopt;
    // A task with both other fields and other seconds was found twice. Left in twice, its
    // difference would be added twice by the patch.
    std::sort(places.begin(), places.end());
    places.erase(std::unique(places.begin(), places.end()), places.end());
    return places;
}

// `was` over the list of `shape` (ordered alike, under the same filters), its visibility, metrics
// and counts redone along the ancestry of each changed task; none when a task is shown or hidden
// by the change, or its ancestry is not a plain chain up to a root.
std::optional<TaskTreeBuild> patchTaskTree(const TaskTreeBuild &was, const TaskTreeInputs &inputs,
                                           std::shared_ptr<const TaskTreeShape> shape)
{
    const TaskTreeShape &now = *shape;
    // Ancestors are found by id, so no chain can be followed while ids repeat.
    if (!now.hasUniqueIds())
        return std::nullopt;
    const std::optional<std::vector<std::size_t>> places = changedTaskPlaces(was, now, inputs.timeTotals);
    if (!places)
        return std::nullopt;
    const QString query = trimEcma(inputs.searchText).toLower();
    TaskTreeBuild build;
    build.visible = was.visible;
    build.metrics = was.metrics;
    build.rootCounts = was.rootCounts;
    for (const std::size_t place : *places) {
        const Task &before = was.shape->tasks()[place];
        const Task &after = now.tasks()[place];
        const std::optional<std::vector<const Task *>> chain = now.ancestryOf(after);
        if (!chain)
            return std::nullopt;
        const std::span<const Task *const> children = now.childrenOf(after);
        // The rule of the visibility walk, applied to one task. The children's old visibility can
        // be relied on because the patch is given up as soon as any task's visibility changes.
        const bool shown = ((query.isEmpty() || now.matchesSearch(after, query)) &&
                            (inputs.showCompleted || !isCompleted(after))) ||
                           std::any_of(children.begin(), children.end(),
                                       [&](const Task *child) { return build.visible[now.indexOf(*child)]; }) ||
                           after.id() == inputs.highlightTaskId;
        if (shown != build.visible[place])
            return std::nullopt; // rows come or go
        // Differences rather than new sums: seconds going from 100 to 160 add 60 to the task and
        // each ancestor. `completed` is 1 for a task just completed, -1 for one reopened and 0
        // otherwise.
        const qint64 seconds = ownTaskSeconds(inputs.timeTotals, after) - ownTaskSeconds(was.inputs.timeTotals, before);
        const int completed = int(isCompleted(after)) - int(isCompleted(before));
        for (std::size_t link = 0; link < chain->size(); ++link) {
            const std::size_t at = now.indexOf(*(*chain)[link]);
            build.metrics.totalSeconds[at] += seconds;
            // Link 0 is the task itself, which is in its own total time but not among its own
            // descendants. An ancestor at 1 of 4 goes to 2 of 4, so its progress moves from 0.25
            // to 0.5; the total stays, as lists that order alike have the same parents.
            if (link > 0 && completed != 0) {
                auto &[done, all] = build.metrics.descendants[at];
                done += completed;
                build.metrics.progress[at] = all > 0 ? double(done) / double(all) : 0.0;
            }
            build.patchedTasks.push_back((*chain)[link]);
        }
        // A chain of one means that the task is itself a root. Completing it moves one from open
        // to completed, and reopening it moves one back.
        if (chain->size() == 1 && shown && completed != 0) {
            build.rootCounts.completed += completed;
            build.rootCounts.open -= completed;
        }
    }
    // Changed tasks may share ancestors, so duplicates are removed. All pointers lead into one
    // list, which makes the result run in list order.
    std::sort(build.patchedTasks.begin(), build.patchedTasks.end());
    build.patchedTasks.erase(std::unique(build.patchedTasks.begin(), build.patchedTasks.end()), build.patchedTasks.end());

    // The rows and sections stay, over the new list's tasks.
    const auto taken = [&](const Task *task) { return task ? &now.tasks()[was.shape->indexOf(*task)] : nullptr; };
    build.sections = was.sections;
    for (TaskCategorySectionRoots &section : build.sections)
        for (const Task *&root : section.roots)
            root = taken(root);
    // Each pointer still leads into the old list and is moved to the same place in the new one. A
    // row without a task stays without one.
    build.rows = was.rows;
    for (TaskVisibleRowRef &row : build.rows)
        row.task = taken(row.task);
    // `now` remains valid after the move, because the build owns the shape from here on.
    build.shape = std::move(shape);
    build.manualOrderingAllowed = was.manualOrderingAllowed;
    build.highlightedRow = was.highlightedRow;
    build.noTasks = was.noTasks;
    build.inputs = inputs;
    build.generation = nextTaskTreeGeneration();
    // `patchedTasks` is relative to this build only; it says nothing about the difference to any
    // older one.
    build.patchedFrom = was.generation;
    return build;
}

} // namespace

// Gives the same kind of result as a full build, but tries the cheaper ways first: keep the shape,
// else keep its order, and patch when only tasks or times changed. Without a previous build
// everything is made anew.
TaskTreeBuild buildTaskTreeAfter(const TaskTreeInputs &inputs, const std::shared_ptr<const TaskTreeBuild> &previous)
{
    if (!previous)
        return buildTaskTree(inputs);
    std::shared_ptr<const TaskTreeShape> shape = previous->shape->fits(inputs)
                                                     ? previous->shape
                                                     : std::make_shared<const TaskTreeShape>(inputs, previous->shape.get());
    // The patch gets a copy of the shape pointer, since the full build below needs the shape if
    // the patch gives up.
    if (!previous->noTasks && shape->sharesOrderWith(*previous->shape) && sameTaskTreeFilters(previous->inputs, inputs))
        if (std::optional<TaskTreeBuild> patched = patchTaskTree(*previous, inputs, shape))
            return std::move(*patched);
    // The shape was already made for these inputs, so falling back does not sort the list a second
    // time.
    return buildTaskTree(inputs, std::move(shape));
}

} // namespace orvel
