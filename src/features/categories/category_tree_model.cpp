/*
 * Turns a category tree into one record per row, with counts, total time and overtime score.
 * setContent rebuilds everything inside one model reset: the tree first, then the totals and the
 * timer's part, and last the records made from them. After that, setTimer only moves the running
 * mark between rows and reports those rows. data gives just the key and the name; the rest is read
 * through facts.
 */
#include "features/categories/category_tree_model.h"

#include "domain/services/category_index.h"
#include "domain/services/category_time.h"
#include "domain/services/live_entry_overlays.h"
#include "domain/services/overtime_penalty.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {

CategoryTreeModel::CategoryTreeModel(QObject *parent) : QAbstractListModel(parent) {}

std::optional<CategoryTreeModel::LiveTime> CategoryTreeModel::_liveTimeOf(const FocusTimerState &timer)
{
    // The overlay decides which timers count towards a category; on an empty map it leaves
    // exactly the running part.
    const std::map<qint64, qint64> live = categoryDirectTimeWithLiveTimer({}, timer);
    if (live.empty())
        return std::nullopt;
    return LiveTime{live.begin()->first, live.begin()->second};
}

std::optional<qint64> CategoryTreeModel::_runningCategoryOf(const FocusTimerState &timer)
{
    return timer.targetType() == TimerTargetType::category ? timer.targetId() : std::nullopt;
}

void CategoryTreeModel::setContent(CategoryTree tree, const CategoryUsageCounts &counts,
                                   const std::map<qint64, qint64> &directSeconds, const FocusTimerState &timer)
{
    beginResetModel();
    _tree = std::move(tree);
    _storedTotals = aggregateCategoryTotals(_tree.categories(), directSeconds);
    _live = _liveTimeOf(timer);
    // The chain is read from the tree stored above, so _tree must be replaced first. It begins
    // with the live category itself.
    _liveChain = _live ? _tree.ancestorsOf(_live->categoryId) : std::vector<qint64>{};
    _runningCategory = _runningCategoryOf(timer);
    _facts.clear();
    _facts.reserve(_tree.rows().size());
    for (const FlatCategoryRow &row : _tree.rows()) {
        // The dereference relies on the tree making rows only for categories with an id.
        const qint64 id = *row.category.id();
        _facts.push_back({.category = row.category,
                          .depth = row.depth,
                          .taskCount = valueOr(counts.taskCounts, id),
                          .routineCount = valueOr(counts.routineCounts, id),
                          .timerRunning = _runningCategory == id});
        // Finds the record by row, so it must already be in _facts, and the stored totals and the
        // live chain must be set.
        _applyTotal(int(_facts.size()) - 1);
    }
    endResetModel();
}

qint64 CategoryTreeModel::_liveSecondsFor(qint64 categoryId) const
{
    return _live && std::ranges::find(_liveChain, categoryId) != _liveChain.end() ? _live->seconds : 0;
}

bool CategoryTreeModel::_applyTotal(int row)
{
    CategoryCardFacts &facts = _facts[std::size_t(row)];
    const qint64 id = *facts.category.id();
    // A stored total of 600 becomes 720 when this category is on the live chain and the timer gave
    // 120 seconds; off the chain it stays 600.
    const qint64 total = valueOr(_storedTotals, id) + _liveSecondsFor(id);
    const int score = OvertimePenalty::forDuration(facts.category.priority(), OvertimeScope::category, total).score();
    if (total == facts.totalSeconds && score == facts.overtimeScore)
        return false;
    facts.totalSeconds = total;
    facts.overtimeScore = score;
    return true;
}

void CategoryTreeModel::setTimer(const FocusTimerState &timer)
{
    // The totals keep the running time as the last content counted it; only the timer buttons
    // follow the timer.
    const std::optional<qint64> running = _runningCategoryOf(timer);
    if (running == _runningCategory)
        return;
    const std::optional<qint64> before = std::exchange(_runningCategory, running);
    // When the target goes from 3 to 5, the first pass clears the mark of 3 and the second sets
    // that of 5. An absent target, or one without a row, is skipped.
    for (const std::optional<qint64> &changed : {before, running}) {
        const std::optional<int> row = changed ? _tree.rowOf(*changed) : std::nullopt;
        if (!row)
            continue;
        _facts[std::size_t(*row)].timerRunning = _runningCategory == changed;
        const QModelIndex at = index(*row);
        // Sent without a list of roles, which Qt takes as all of them.
        Q_EMIT dataChanged(at, at);
    }
}

int CategoryTreeModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(_facts.size());
}

QVariant CategoryTreeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(_facts.size()))
        return {};
    const CategoryCardFacts &facts = _facts[std::size_t(index.row())];
    switch (role) {
    case keyRole:
        return u"category-card-"_s + QString::number(*facts.category.id());
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return facts.category.name();
    default:
        return {};
    }
}

} // namespace orvel
