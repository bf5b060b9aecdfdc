#pragma once

#include "ui/widgets/stable_tree_lanes.h"
#include "features/tasks/tree/row/task_row_facts.h"
#include "features/tasks/tree/row/task_row_measures.h"
#include "features/tasks/tree/row/task_section_header_geometry.h"

#include <QAbstractListModel>
#include <QHash>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace orvel {

class WorkerPool;

// The rows of the task tree's list. In the flat layout every row is one row of the build (a
// section header or a task); in the two-column layout a section's header is followed by the
// rows of its two-lane projection, each holding one full-width task or up to two leaves side
// by side. What a row shows is worked out when it is asked for: the heights of all rows are kept,
// the facts only of the rows painted or pointed at, so ten thousand rows hold a few ints each.
class TaskTreeModel : public QAbstractListModel {
public:
    // True for a row that shows the running task's timer button.
    static constexpr int runningTimerRole = Qt::UserRole + 2;
    static constexpr int kLaneGap = 12;

    struct Cell {
        const Task *task = nullptr;
        int depth = 1; // indentation level of the row built for it
        int lane = 0;
    };
    struct Entry {
        bool header = false;
        int sectionIndex = 0;
        int lanes = 1;
        int spacingAfter = 0;
        int firstCell = 0;
        int cellCount = 0;
    };

    // Old builds are freed on `workers`.
    explicit TaskTreeModel(WorkerPool &workers, QObject *parent = nullptr);
    ~TaskTreeModel() override;

    // A build whose rows are those of the shown one (a task completed, renamed or timed, or the
    // same build in another context) only tells that the rows' data changed, and sizes again
    // just the rows whose height may have changed; any other build resets the model.
    void setBuild(std::shared_ptr<const TaskTreeBuild> build, TaskTreeRowContext context, bool twoColumn);
    void setTwoColumn(bool twoColumn);
    bool isTwoColumn() const { return _twoColumn; }
    const TaskTreeBuild *build() const { return _build.get(); }
    const TaskTreeRowContext &context() const { return _context; }

    // Row heights follow the fonts and the list's width; either change forgets them.
    void setMeasures(const TaskRowMeasures *measures);
    void setLayoutWidth(int width);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    const Entry &entry(int row) const { return _entries[std::size_t(row)]; }
    const Cell &cell(int row, int index) const { return _cells[std::size_t(entry(row).firstCell + index)]; }
    // Kept until the next build or until `forgetFacts` lets the rows go that were worked out.
    const TaskRowFacts &facts(int row, int index) const;
    const TaskSectionHeaderFacts &headerFacts(int row) const;
    // The share of `rowRect` (the row's rectangle in the view) that cell `index` takes.
    QRect cellRect(int row, int index, const QRect &rowRect) const;
    int rowHeight(int row) const;

    // The row and cell that show a task.
    std::optional<std::pair<int, int>> locate(qint64 taskId) const;
    std::optional<int> rowOfSection(int sectionIndex) const;
    TaskRowReorder reorderOf(const Task &task, int sectionIndex) const;

    // Lets go of the facts kept for earlier paints once they are more than a few screens' worth;
    // the list calls it as a paint starts, when no one holds a row's facts.
    void forgetFacts();

    // Tells only the rows of the old and the new running task.
    void setRunningTaskId(std::optional<qint64> taskId);
    std::optional<qint64> runningTaskId() const { return _runningTaskId; }

private:
    bool _keepsRows(const TaskTreeBuild &build, bool twoColumn) const;
    void _takeRowsOver(std::shared_ptr<const TaskTreeBuild> build, TaskTreeRowContext context);
    // The rows of `shown` that `next`, which keeps them, may show otherwise: all of them, unless
    // it was patched from `shown`.
    std::vector<int> _rowsToCheck(const TaskTreeBuild &shown, const TaskTreeBuild &next, bool all) const;
    void _rebuildEntries();
    void _addFlatEntries();
    void _addTwoColumnEntries();
    int _cellHeight(int row, int index, int width) const;
    TaskRowFacts _factsOf(int row, int index) const;

    WorkerPool &_workers;
    std::shared_ptr<const TaskTreeBuild> _build;
    TaskTreeRowContext _context;
    bool _twoColumn = false;
    std::unique_ptr<TaskRowBuildIndex> _index;
    std::vector<Entry> _entries;
    std::vector<Cell> _cells;
    mutable QHash<qint64, std::pair<int, int>> _rowOfTask; // made on the first `locate`
    mutable std::unordered_map<int, TaskRowFacts> _facts; // by cell, of the rows asked for
    std::vector<TaskSectionHeaderFacts> _headers;             // by section
    const TaskRowMeasures *_measures = nullptr;
    int _width = 0;
    mutable std::vector<int> _heights; // -1 until sized
    std::optional<qint64> _runningTaskId;
};

} // namespace orvel
