#pragma once

#include "core/utils/change_notifier.h"
#include "core/utils/json.h"
#include "domain/models/creator/creator_idea_document_block.h"
#include "domain/models/creator/creator_idea_task.h"

#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace orvel {

// Stores the given blocks as the idea's whole document, with the tasks the caller expects to
// be stored now, and answers the stored tasks, one per block sent; throws on failure.
using CreatorDocumentSave =
    std::function<QList<CreatorIdeaTask>(const QList<CreatorIdeaDocumentBlock> &, const QList<CreatorIdeaTask> &)>;

// A save of the idea's document begun on the UI thread.
struct CreatorDocumentWrite {
    // Stores the document, once, on any thread; answers the saved column's stored tasks or throws.
    std::function<QList<CreatorIdeaTask>()> run;
    // On the UI thread once `run` ended: takes the stored state in when `stored`; either way the
    // document takes other saves and stored lists again.
    std::function<void(bool stored)> finish;
};

// Begins the save of one column's blocks with the tasks the column expects stored now.
using CreatorColumnSave = std::function<CreatorDocumentWrite(const QList<CreatorIdeaDocumentBlock> &,
                                                             const QList<CreatorIdeaTask> &)>;

// A column save that is one call of `save`, for a column with no column document behind it.
CreatorColumnSave columnSaveOf(CreatorDocumentSave save);

// One content idea's document as a row of columns: the idea's task tree split into `count`
// column lists by the layout's assignments (task id to column). A column is saved by sending
// the whole document, all columns in column order, and the answer is verified one to one
// before anything changes. Listeners hear of every change of the tasks, columns or count,
// and of every finished save or import. UI thread only; `save` also runs on a worker, for a
// column's save begun with beginColumnSave.
class CreatorColumnDocument : public ChangeNotifier {
    using ColumnBlocks = std::vector<QList<CreatorIdeaDocumentBlock>>;
    struct Partition {
        std::vector<QList<CreatorIdeaTask>> columns;
        ColumnBlocks columnBlocks;
        std::vector<std::pair<qint64, int>> assignments;
        // One per column when made with the partition, else none yet.
        std::vector<std::optional<QString>> columnSignatures;
    };

public:
    // What a document makes of its layout and tasks before it can start: the column count and
    // the tasks split into their columns. Made by `prepare` on any thread, taken by one document.
    class Opening {
    public:
        int count() const { return _count; }
        // The tasks of one column, as the document made of this opening holds them.
        const QList<CreatorIdeaTask> &columns(int index) const { return _partition.columns.at(std::size_t(index)); }

    private:
        friend class CreatorColumnDocument;
        int _count = 1;
        QList<CreatorIdeaTask> _tasks;
        Partition _partition;
    };
    // FormatError "Belge sütun sayısı tam sayı olmalı." for a count that is not an integer;
    // the column-count ArgumentError outside 1 … 524,288. `blocks`, when given, are
    // blocksFor(tasks), made already.
    static Opening prepare(const std::optional<Json> &layout, const QList<CreatorIdeaTask> &tasks,
                           std::optional<QList<CreatorIdeaDocumentBlock>> blocks = std::nullopt);

    // Fails as `prepare` does. `afterStored` runs on the UI thread after every save or import
    // taken in.
    CreatorColumnDocument(const std::optional<Json> &layout, CreatorDocumentSave save,
                          const QList<CreatorIdeaTask> &tasks, std::function<void()> afterStored = {});
    CreatorColumnDocument(Opening opening, CreatorDocumentSave save, std::function<void()> afterStored = {});

    int count() const { return _count; }
    const QList<CreatorIdeaTask> &tasks() const { return _tasks; }
    // The task list of one column; each task's sortOrder is its position in the column.
    const QList<CreatorIdeaTask> &columns(int index) const { return _columns.at(std::size_t(index)); }
    // The snapshot text of `columns(index)`, kept until the columns change; a save makes them
    // off the UI thread.
    const QString &columnSignature(int index) const;
    // {"count", "assignments"}: every task id as decimal text to its column, in document order.
    Json layout() const;

    // The snapshot text of `tasks()` (creatorDocumentSnapshot), kept until they change: the
    // stored list that comes back after every save is compared against it.
    const QString &signature() const;

    // The tasks in document order with their depths, as the editor's controller exports them.
    static QList<CreatorIdeaDocumentBlock> blocksFor(const QList<CreatorIdeaTask> &tasks);

    // Saves one column's blocks; answers the column's new task list. StateError
    // "Sütun başka bir yerde değişti. Taslak korunuyor." (nothing sent) for a stale column,
    // "Sütun kayıt yanıtı doğrulanamadı." for an answer that does not map one to one.
    QList<CreatorIdeaTask> saveColumn(int index, const QList<CreatorIdeaDocumentBlock> &blocks,
                                      const QList<CreatorIdeaTask> &expected);
    // saveColumn in two halves: everything from the staleness check to the partition of the
    // answer runs in the write's `run`, off the UI thread, and the document changes only in its
    // `finish`. `stored` runs inside `run` after a verified answer, with the layout the document
    // will then have, and must not throw. StateError "Belge kaydı sürüyor." while a save runs.
    CreatorDocumentWrite beginColumnSave(int index, const QList<CreatorIdeaDocumentBlock> &blocks,
                                         const QList<CreatorIdeaTask> &expected,
                                         std::function<void(const Json &layout)> stored = {});
    bool isSaving() const { return _saving; }
    // Raised when a save or import begins and when it ends: a stored list read before a change
    // of it may be older than what the document holds.
    quint64 writeEpoch() const { return _writeEpoch; }
    // Appends a template's columns behind the existing content, widening the document.
    void importColumns(const QList<QList<CreatorIdeaDocumentBlock>> &columns);
    // The idea's tasks as they now stand in the database; held back while a save runs.
    void receiveTasks(const QList<CreatorIdeaTask> &tasks);
    // StateError "Belge kaydı sürüyor." during a save; StateError for removed columns that
    // still hold content.
    void setCount(qint64 count);

    void dispose() override;

private:
    // Runs one save or import; the document stays as it was unless `operation` succeeds.
    template <class Operation>
    auto _runOperation(Operation &&operation) -> decltype(operation());
    // The stored answer in the order of the sent blocks; `newIdsInDocumentOrder` takes the
    // new ids in the answer's document order instead of its list order.
    static QList<CreatorIdeaTask> _orderedResult(const QList<CreatorIdeaDocumentBlock> &sent,
                                                 const QList<CreatorIdeaTask> &result, bool newIdsInDocumentOrder);
    static bool _resultMapsOneToOne(const QList<CreatorIdeaDocumentBlock> &sent, const QList<CreatorIdeaTask> &result);
    // The assignments of stored tasks from the column each block was sent in.
    static QHash<qint64, int> _sentAssignments(const QList<CreatorIdeaTask> &ordered, const ColumnBlocks &sentColumns);
    static Json _layoutOf(const std::vector<std::pair<qint64, int>> &assignments, int count);
    // An import replaces the tasks; their signature is only needed when a stored list arrives.
    void _setTasks(const QList<CreatorIdeaTask> &tasks, std::optional<QString> signature);
    QHash<qint64, int> _assignmentMap() const;
    static Partition _partitionOf(const QList<CreatorIdeaTask> &tasks, const QHash<qint64, int> &assignments, int count,
                                  const QList<CreatorIdeaDocumentBlock> &blocks);
    static Partition _partitionOf(const QList<CreatorIdeaTask> &tasks, const QHash<qint64, int> &assignments, int count)
    {
        return _partitionOf(tasks, assignments, count, blocksFor(tasks));
    }
    void _partition(const QHash<qint64, int> &assignments) { _install(_partitionOf(_tasks, assignments, _count)); }
    void _install(Partition partition);
    // The end of a save or import: stored lists held back reach the document, then listeners.
    void _endWrite();

    CreatorDocumentSave _save;
    std::function<void()> _afterStored;
    QList<CreatorIdeaTask> _tasks;
    mutable std::optional<QString> _tasksSignature;
    std::vector<QList<CreatorIdeaTask>> _columns;
    mutable std::vector<std::optional<QString>> _columnSignatures;
    // The blocks of each column, kept from the partition: a save sends every other column's
    // blocks, and a thousand columns must not cost a thousand exports.
    std::vector<QList<CreatorIdeaDocumentBlock>> _columnBlocks;
    // One entry per task of `_tasks`, in document order.
    std::vector<std::pair<qint64, int>> _assignments;
    int _count = 1;
    bool _saving = false;
    quint64 _writeEpoch = 0;
    std::optional<QList<CreatorIdeaTask>> _deferredTasks;
};

} // namespace orvel
