/*
 * Turns today's time records into a flat list of rows whose depth describes a tree. build() runs
 * three phases that must keep their order: collect() clips records to today and sums them per
 * item, resolveCategories() picks one category per task or routine once all its time is known, and
 * emitRows() walks the resulting groups recursively. Parent tasks and parent categories are marked
 * along the way, so ancestors without time of their own still get a row above their descendants.
 * The phases share member fields that only accumulate, so a builder serves one build.
 */
#include "domain/services/today_focus_time_builder.h"

#include "core/utils/date_key.h"
#include "domain/services/category_index.h"
#include "domain/services/records_by_id.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

using namespace Qt::StringLiterals;

namespace orvel {

namespace {

using CategoryKey = std::optional<qint64>;

// Gives the empty category a fixed hash so that it can be a map key beside real ids. An id that
// happens to hash to the same value is still told apart by equality.
struct CategoryKeyHash {
    std::size_t operator()(const CategoryKey &key) const { return key ? std::hash<qint64>()(*key) : 0x9e3779b9u; }
};

template <class Value>
using ByCategory = std::unordered_map<CategoryKey, Value, CategoryKeyHash>;

// Seconds per category (or none) in the order the categories first received time.
class CategorySeconds {
public:
    void add(const CategoryKey &category, qint64 seconds)
    {
        const auto found = std::find_if(_entries.begin(), _entries.end(), [&](const auto &e) { return e.first == category; });
        if (found == _entries.end())
            _entries.emplace_back(category, seconds);
        else
            found->second += seconds;
    }

    // The category with the most seconds; the first to receive time wins a tie.
    std::optional<CategoryKey> dominant() const
    {
        const std::pair<CategoryKey, qint64> *best = nullptr;
        for (const auto &entry : _entries) {
            if (!best || entry.second > best->second)
                best = &entry;
        }
        // There are two levels of absence here: an empty result means no time was added, while a
        // result holding an empty key means that time without a category was the largest share.
        return best ? std::optional<CategoryKey>(best->first) : std::nullopt;
    }

private:
    std::vector<std::pair<CategoryKey, qint64>> _entries;
};

// The seconds of one tracked item (task or routine) with its categories.
struct Tracked {
    qint64 seconds = 0;
    CategorySeconds byCategory;
};

// A running total for one item. The key's prefix (task:, routine:, platform: or creator:) keeps
// equal ids of different kinds apart, and emitRows() later reads it to choose the row kind.
struct RawRow {
    QString key;
    QString label;
    QString subtitle;
    qint64 seconds = 0;
};

class TodayFocusTimeBuilder {
public:
    // Keeps a reference to the input, which must outlive the builder. An index is built into
    // _ownTasks only when the caller supplies none, and _tasks then refers to it, so _ownTasks has
    // to be declared before _tasks.
    explicit TodayFocusTimeBuilder(const TodayFocusTimeInput &input)
        : _input(input), _categories(input.categories),
          _ownTasks(input.taskIndex ? std::nullopt : std::optional<TaskIndex>(std::in_place, input.tasks)),
          _tasks(input.taskIndex ? *input.taskIndex : *_ownTasks), _routines(recordsById(input.routines))
    {
        const Instant now = input.now ? input.now->toLocal() : Instant::now();
        _todayStart = localMidnight(now.date());
        // Found through the calendar rather than by adding 24 hours, so the bound holds on days
        // when the clock changes.
        _tomorrowStart = localMidnight(now.date().addDays(1));
        _todayKey = dateKey(_todayStart);
    }

    std::vector<TodayFocusTime> build()
    {
        collect();
        resolveCategories();
        emitRows();
        return std::move(_rows);
    }

private:
    // Gives the part of a record's seconds that falls on today. A record ending exactly at
    // tomorrow's midnight still counts whole, and a negative duration on the whole-day path
    // becomes 0.
    qint64 todayShare(qint64 seconds, const Instant &start, const Instant &end) const
    {
        // A record within today is wholly today's; only one that crosses a midnight is split
        // by the calendar, which looks the days up in the zone.
        if (!start.isBefore(_todayStart) && start.isBefore(_tomorrowStart) && !end.isAfter(_tomorrowStart))
            return seconds < 1 ? 0 : seconds;
        return valueOr(distributeDurationByDate(seconds, start, end), _todayKey);
    }

    // Adds seconds to the row for this key. The row keeps the position of its first positive
    // share, while label and subtitle come from the latest one. Records with no share today create
    // no row.
    void addRaw(const QString &key, const QString &label, const QString &subtitle, qint64 seconds)
    {
        if (seconds <= 0)
            return;
        const auto [position, inserted] = _rawIndex.try_emplace(key, _raw.size());
        if (inserted)
            _raw.push_back({key, label, subtitle, 0});
        // The reference is taken after the possible push_back, which could otherwise leave it
        // dangling.
        RawRow &row = _raw[position->second];
        row.seconds += seconds;
        row.label = label;
        row.subtitle = subtitle;
    }

    // Returns 0 for an item without a raw row, which is the normal case for a parent task listed
    // only because of its subtasks.
    qint64 rawSeconds(const QString &key) const
    {
        const auto found = _rawIndex.find(key);
        return found == _rawIndex.end() ? 0 : _raw[found->second].seconds;
    }

    // Sums time per item and per category. The map has no usable order, so ids are also noted in
    // order of first appearance, and later phases iterate over that list.
    static void track(std::unordered_map<qint64, Tracked> &tracked, std::vector<qint64> &order, qint64 id,
                      const CategoryKey &category, qint64 seconds)
    {
        const auto [entry, inserted] = tracked.try_emplace(id);
        if (inserted)
            order.push_back(id);
        entry->second.seconds += seconds;
        entry->second.byCategory.add(category, seconds);
    }

    void collect()
    {
        for (const TimeEntry &entry : _input.taskEntries) {
            const Task *task = _tasks.find(entry.taskId());
            if (!task)
                continue;
            const qint64 share = todayShare(entry.durationSeconds(), entry.startedAt(), entry.endedAt());
            if (share > 0) {
                // The category stored on the entry takes precedence over the task's current one,
                // which is used only when the entry has none.
                track(_taskTime, _taskOrder, entry.taskId(), entry.categoryId() ? entry.categoryId() : task->categoryId(),
                      share);
            }
            addRaw(u"task:"_s + QString::number(entry.taskId()), task->title(), u"Görev"_s, share);
        }
        for (const RoutineTimeEntry &entry : _input.routineEntries) {
            const auto routine = _routines.find(entry.routineId());
            if (routine == _routines.end())
                continue;
            const qint64 share = todayShare(entry.durationSeconds(), entry.startedAt(), entry.endedAt());
            if (share > 0) {
                track(_routineTime, _routineOrder, entry.routineId(),
                      entry.categoryId() ? entry.categoryId() : routine->second->categoryId(), share);
            }
            addRaw(u"routine:"_s + QString::number(entry.routineId()), routine->second->title(), u"Rutin"_s, share);
        }
        for (const CategoryTimeEntry &entry : _input.categoryEntries) {
            const qint64 share = todayShare(entry.durationSeconds(), entry.startedAt(), entry.endedAt());
            if (share > 0)
                _directCategorySeconds[entry.categoryId()] += share;
        }
        // Runs after all task entries are read, so the chain follows the order in which tasks
        // first received time.
        for (const qint64 id : _taskOrder)
            markTaskChain(id);
        if (_input.creatorWorkspace)
            collectCreator(*_input.creatorWorkspace);
    }

    // Adds a task and its ancestors to _chain. If only task 8 has time and its parent is 3, the
    // chain becomes 8, 3. Meeting an id already in the set ends the walk, since its ancestors were
    // added with it; this also stops parent loops.
    void markTaskChain(qint64 id)
    {
        std::optional<qint64> current = id;
        while (current && _chainSet.insert(*current).second) {
            _chain.push_back(*current);
            // The lookup result is used without a null check because starting ids come from
            // entries whose task was found, and a parent is followed only if the index contains
            // it.
            const std::optional<qint64> &parent = _tasks.find(*current)->parentId();
            current = parent && _tasks.contains(*parent) ? parent : std::nullopt;
        }
    }

    void collectCreator(const CreatorWorkspace &workspace)
    {
        // The map points at names held by the workspace's platforms, and try_emplace keeps the
        // first name when an id repeats.
        std::unordered_map<qint64, const QString *> platformNames;
        for (const CreatorPlatform &platform : workspace.platforms()) {
            if (platform.id())
                platformNames.try_emplace(*platform.id(), &platform.name());
        }
        for (const PlatformTimeEntry &entry : workspace.todayPlatformTimeEntries()) {
            const auto name = platformNames.find(entry.platformId());
            addRaw(u"platform:"_s + QString::number(entry.platformId()),
                   name == platformNames.end() ? u"Platform"_s : *name->second, u"Platform"_s,
                   todayShare(entry.durationSeconds(), entry.startedAt(), entry.endedAt()));
        }

        std::unordered_map<qint64, const QString *> ideaTitles;
        for (const CreatorContentIdea &idea : workspace.ideas()) {
            if (idea.id())
                ideaTitles.try_emplace(*idea.id(), &idea.title());
        }
        std::unordered_map<qint64, const QString *> itemTitles;
        for (const auto &[ideaId, items] : workspace.tasksByIdea()) {
            for (const CreatorIdeaTask &item : items) {
                if (item.id())
                    itemTitles.try_emplace(*item.id(), &item.title());
            }
        }
        for (const CreatorTimeEntry &entry : workspace.todayTimeEntriesWithLive()) {
            std::optional<QString> ideaTitle;
            // The idea's current title is preferred, then the title saved with the entry. With
            // neither, ideaTitle stays empty and the rows below use generic wording.
            if (const auto title = ideaTitles.find(entry.ideaId()); title != ideaTitles.end())
                ideaTitle = *title->second;
            else if (!entry.ideaTitleSnapshot().isEmpty())
                ideaTitle = entry.ideaTitleSnapshot();
            const qint64 share = todayShare(entry.durationSeconds(), entry.startedAt(), entry.endedAt());
            const QString target = QString::number(entry.targetId());
            if (entry.targetKind() == CreatorTimeTarget::idea) {
                addRaw(u"creator:idea:"_s + target, ideaTitle.value_or(u"İçerik fikri"_s), u"İçerik fikri"_s, share);
                continue;
            }
            QString label = u"İçerik yapılacağı"_s;
            if (const auto title = itemTitles.find(entry.targetId()); title != itemTitles.end())
                label = *title->second;
            else if (!entry.targetTitleSnapshot().isEmpty())
                label = entry.targetTitleSnapshot();
            const QString subtitle = ideaTitle ? u"İçerik yapılacağı · "_s + *ideaTitle : u"İçerik yapılacağı"_s;
            addRaw(u"creator:task:"_s + target, label, subtitle, share);
        }
    }

    // Chooses the one category in which an item's whole time counts: the dominant category of its
    // tracked time, or its own category when it has no time or the dominant share has no category.
    // With 300 s without a category and 200 s in category 4, the result is the item's own
    // category, not 4.
    CategoryKey effectiveCategory(const std::unordered_map<qint64, Tracked> &tracked, qint64 id,
                                  const CategoryKey &ownCategory) const
    {
        if (const auto found = tracked.find(id); found != tracked.end()) {
            const std::optional<CategoryKey> dominant = found->second.byCategory.dominant();
            if (dominant && *dominant)
                return *dominant;
        }
        return ownCategory;
    }

    CategoryKey taskCategory(qint64 id) const
    {
        const Task *task = _tasks.find(id);
        return effectiveCategory(_taskTime, id, task ? task->categoryId() : std::nullopt);
    }

    CategoryKey routineCategory(qint64 id) const
    {
        const auto routine = _routines.find(id);
        return effectiveCategory(_routineTime, id,
                                 routine == _routines.end() ? std::nullopt : routine->second->categoryId());
    }

    // Marks a category and all its ancestors as tracked, so each level above the work gets a row.
    // An id with no category record is marked too before the walk ends, which is how emitRows()
    // finds missing categories.
    void markCategoryChain(const CategoryKey &start)
    {
        // The loop guard is local to this walk and separate from _trackedCategories, which holds
        // results from every walk.
        std::unordered_set<qint64> visited;
        CategoryKey current = start;
        while (current && visited.insert(*current).second) {
            _trackedCategories.insert(*current);
            const Category *category = _categories.find(*current);
            current = category ? category->parentId() : std::nullopt;
        }
    }

    void resolveCategories()
    {
        for (const auto &[id, seconds] : _directCategorySeconds) {
            markCategoryChain(id);
            _directWork[id] += seconds;
        }
        // Goes through the chain rather than only the timed tasks, so the category of an untimed
        // parent task is shown as well.
        for (const qint64 id : _chain)
            markCategoryChain(taskCategory(id));
        for (const qint64 id : _routineOrder)
            markCategoryChain(routineCategory(id));

        // Root categories have no parent and therefore gather under the empty key, where
        // emitRows() starts.
        for (const Category &category : _input.categories)
            _childCategories[category.parentId()].push_back(&category);
        for (auto &[parent, children] : _childCategories) {
            std::stable_sort(children.begin(), children.end(), [](const Category *a, const Category *b) {
                if (a->sortOrder() != b->sortOrder())
                    return a->sortOrder() < b->sortOrder();
                return a->id().value_or(0) < b->id().value_or(0);
            });
        }

        // A task's or routine's time counts once, wholly in its effective category.
        for (const qint64 id : _taskOrder) {
            // A task with 600 s in category 2 and 300 s in category 5 adds 900 s to category 2 and
            // nothing to category 5.
            const CategoryKey category = taskCategory(id);
            if (category)
                _directWork[*category] += _taskTime.at(id).seconds;
            else
                _uncategorizedSeconds += _taskTime.at(id).seconds;
        }
        for (const qint64 id : _routineOrder) {
            const CategoryKey category = routineCategory(id);
            if (category)
                _directWork[*category] += _routineTime.at(id).seconds;
            else
                _uncategorizedSeconds += _routineTime.at(id).seconds;
        }

        for (const qint64 id : _chain) {
            const Task *task = _tasks.find(id);
            // Only tasks without a known parent are filed under a category. Subtasks are reached
            // through their parent in appendTask(), so their rows sit beneath it even when their
            // own seconds count in another category.
            if (!task->parentId() || !_tasks.contains(*task->parentId()))
                _rootTasks[taskCategory(id)].push_back(task);
        }
        // Iterating over the input instead of _routineOrder makes routine rows follow the caller's
        // order.
        for (const Routine &routine : _input.routines) {
            if (routine.id() && _routineTime.contains(*routine.id()))
                _routinesByCategory[routineCategory(*routine.id())].push_back(&routine);
        }
    }

    // Adds a category's direct seconds to those of its descendants. The path holds only the ids on
    // the current branch and guards against parent loops: if 1 holds 100 s, 2 holds 50 s and each
    // is the other's parent, the total for 1 is 150, because meeting 1 again adds 0.
    qint64 categoryTotalSeconds(qint64 id, std::unordered_set<qint64> &path) const
    {
        if (!path.insert(id).second)
            return 0;
        qint64 total = valueOr(_directWork, id);
        if (const auto children = _childCategories.find(id); children != _childCategories.end()) {
            for (const Category *child : children->second) {
                if (child->id())
                    total += categoryTotalSeconds(*child->id(), path);
            }
        }
        path.erase(id);
        return total;
    }

    qint64 categoryTotalSeconds(qint64 id) const
    {
        std::unordered_set<qint64> path;
        return categoryTotalSeconds(id, path);
    }

    void addRow(const QString &label, const QString &subtitle, qint64 seconds, TodayFocusTimeKind kind, qint64 depth)
    {
        _rows.push_back({label, subtitle, seconds, kind, depth});
    }

    // Emits a task and then its subtasks one level deeper, skipping those outside the chain and
    // those already shown. The task must have an id. Its row carries its own seconds only, so an
    // untimed parent shows 0 rather than the sum of its subtasks.
    void appendTask(const Task &task, qint64 depth)
    {
        const qint64 id = *task.id();
        if (!_chainSet.contains(id) || !_emittedTasks.insert(id).second)
            return;
        addRow(task.title(), u"Görev"_s, rawSeconds(u"task:"_s + QString::number(id)), TodayFocusTimeKind::task, depth);
        for (const Task *child : _tasks.children(id))
            appendTask(*child, depth + 1);
    }

    void appendRoutine(const Routine &routine, qint64 depth)
    {
        const qint64 id = *routine.id();
        if (!_routineTime.contains(id))
            return;
        addRow(routine.title(), u"Rutin"_s, rawSeconds(u"routine:"_s + QString::number(id)),
               TodayFocusTimeKind::routine, depth);
    }

    // Root tasks, routines and child categories of a category (or of none), one level deeper.
    void appendContents(const CategoryKey &category, qint64 depth)
    {
        if (const auto tasks = _rootTasks.find(category); tasks != _rootTasks.end()) {
            for (const Task *task : tasks->second)
                appendTask(*task, depth);
        }
        if (const auto routines = _routinesByCategory.find(category); routines != _routinesByCategory.end()) {
            for (const Routine *routine : routines->second)
                appendRoutine(*routine, depth);
        }
        // Under the empty key _childCategories holds the root categories, which emitRows() lists
        // itself; they are not contents of the group without a category.
        if (!category)
            return;
        if (const auto children = _childCategories.find(category); children != _childCategories.end()) {
            for (const Category *child : children->second)
                appendCategory(*child, depth);
        }
    }

    // Emits a category at most once, with its subtree total and contents. Leaving an untracked
    // category also skips its subtree, which loses no work because tracking a category marks its
    // ancestors too.
    void appendCategory(const Category &category, qint64 depth)
    {
        if (!category.id() || !_emittedCategories.insert(*category.id()).second)
            return;
        const qint64 id = *category.id();
        if (!_trackedCategories.contains(id))
            return;
        addRow(category.name(), u"Kategori"_s, categoryTotalSeconds(id), TodayFocusTimeKind::category, depth);
        appendContents(id, depth + 1);
    }

    void emitRows()
    {
        if (const auto roots = _childCategories.find(std::nullopt); roots != _childCategories.end()) {
            for (const Category *root : roots->second)
                appendCategory(*root, 0);
        }

        // Tracked ids without a category record are sorted because the set they come from has no
        // fixed order.
        std::vector<qint64> missing;
        for (const qint64 id : _trackedCategories) {
            if (!_categories.contains(id))
                missing.push_back(id);
        }
        std::sort(missing.begin(), missing.end());
        for (const qint64 id : missing) {
            addRow(u"Kategori #"_s + QString::number(id), u"Eksik kategori"_s, categoryTotalSeconds(id),
                   TodayFocusTimeKind::category, 0);
            // This also lists existing categories whose parent is missing, which the walk from the
            // roots could not reach.
            appendContents(id, 1);
        }

        // Picks up tracked categories not reached so far, such as those in a parent loop.
        // Categories already emitted are skipped by appendCategory().
        for (const Category &category : _input.categories)
            appendCategory(category, 0);

        // The test is for rows to show, not for seconds: an untimed root task without a category
        // still needs this heading above its timed subtasks.
        if (_rootTasks.contains(std::nullopt) || _routinesByCategory.contains(std::nullopt)) {
            addRow(u"Kategorisiz"_s, u"Kategori"_s, _uncategorizedSeconds, TodayFocusTimeKind::category, 0);
            appendContents(std::nullopt, 1);
        }

        // Task and routine totals already appear in the tree, so only platform and creator rows
        // are taken here, in order of first time received.
        for (const RawRow &raw : _raw) {
            const bool platform = raw.key.startsWith(u"platform:"_s);
            if (platform || raw.key.startsWith(u"creator:"_s)) {
                addRow(raw.label, raw.subtitle, raw.seconds,
                       platform ? TodayFocusTimeKind::platform : TodayFocusTimeKind::creator, 0);
            }
        }
    }

    const TodayFocusTimeInput &_input;
    const CategoryIndex _categories;
    const std::optional<TaskIndex> _ownTasks;
    const TaskIndex &_tasks;
    const std::unordered_map<qint64, const Routine *> _routines;
    Instant _todayStart;
    Instant _tomorrowStart;
    QString _todayKey;

    std::vector<RawRow> _raw;
    std::unordered_map<QString, std::size_t> _rawIndex;
    std::unordered_map<qint64, Tracked> _taskTime;
    std::vector<qint64> _taskOrder;
    std::unordered_map<qint64, Tracked> _routineTime;
    std::vector<qint64> _routineOrder;
    std::map<qint64, qint64> _directCategorySeconds;
    // Timed tasks and their ancestors in the order reached; _chainSet holds the same ids for
    // lookup.
    std::vector<qint64> _chain;
    std::unordered_set<qint64> _chainSet;
    std::unordered_set<qint64> _trackedCategories;

    // Seconds counted in the category itself, before descendants are added by
    // categoryTotalSeconds().
    std::unordered_map<qint64, qint64> _directWork;
    qint64 _uncategorizedSeconds = 0;
    ByCategory<std::vector<const Category *>> _childCategories;
    ByCategory<std::vector<const Task *>> _rootTasks;
    ByCategory<std::vector<const Routine *>> _routinesByCategory;

    // These two sets keep a category or task from being listed twice when several passes or a
    // parent loop reach it.
    std::unordered_set<qint64> _emittedCategories;
    std::unordered_set<qint64> _emittedTasks;
    std::vector<TodayFocusTime> _rows;
};

} // namespace

std::vector<TodayFocusTime> buildTodayFocusTimeEntries(const TodayFocusTimeInput &input)
{
    return TodayFocusTimeBuilder(input).build();
}

} // namespace orvel
