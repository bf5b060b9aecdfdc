#pragma once

#include "domain/models/category_usage_counts.h"
#include "domain/models/focus/focus_timer_state.h"
#include "features/categories/category_tree.h"

#include <QAbstractListModel>
#include <map>
#include <optional>
#include <vector>

namespace orvel {

// What one card of the categories page shows.
struct CategoryCardFacts {
    Category category;
    int depth = 0;
    qint64 taskCount = 0;
    qint64 routineCount = 0;
    qint64 totalSeconds = 0; // the category and its sub-categories, the running timer's part included
    int overtimeScore = 0;
    bool timerRunning = false; // the running timer's target is this category
};

// The flattened category tree as rows of cards. The running timer is followed in place: each
// of its seconds changes the totals of its category and that category's ancestors only, and
// a start or stop the timer buttons of the two categories concerned; only those rows change.
class CategoryTreeModel : public QAbstractListModel {
public:
    // A row's key, "category-card-" and the id.
    static constexpr int keyRole = Qt::UserRole + 1;

    explicit CategoryTreeModel(QObject *parent = nullptr);

    // A new list: the tree, the open-task and routine counts, the seconds tracked directly on
    // each category, and the timer as it runs now.
    void setContent(CategoryTree tree, const CategoryUsageCounts &counts, const std::map<qint64, qint64> &directSeconds,
                    const FocusTimerState &timer);
    // The timer's target: the timer buttons follow it; the totals count the running time only
    // when the content is set again, so the numbers do not tick.
    void setTimer(const FocusTimerState &timer);

    const CategoryTree &tree() const { return _tree; }
    const CategoryCardFacts &facts(int row) const { return _facts[std::size_t(row)]; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    // The running timer's seconds on one category, as the totals count them.
    struct LiveTime {
        qint64 categoryId = 0;
        qint64 seconds = 0;
        bool operator==(const LiveTime &) const = default;
    };
    static std::optional<LiveTime> _liveTimeOf(const FocusTimerState &timer);
    static std::optional<qint64> _runningCategoryOf(const FocusTimerState &timer);
    // Sets a row's total and score from its stored total; whether they changed.
    bool _applyTotal(int row);
    qint64 _liveSecondsFor(qint64 categoryId) const;

    CategoryTree _tree;
    std::vector<CategoryCardFacts> _facts;
    std::map<qint64, qint64> _storedTotals; // without the running timer
    std::optional<LiveTime> _live;
    std::vector<qint64> _liveChain; // the live category and its ancestors
    std::optional<qint64> _runningCategory;
};

} // namespace orvel
