/*
 * Holds one document's tasks split over columns, and saves a change to one column by sending the
 * blocks of the whole document. Each new task list or placement becomes a Partition, which
 * _install swaps in as a unit. Column saves go through beginColumnSave, then run, then finish,
 * while importColumns does its write in one call. _saving admits one write at a time: meanwhile
 * setCount throws and arriving tasks wait for _endWrite. A begun write therefore has to be
 * finished even when run throws, or the document stays locked.
 */
#include "editor/session/creator_column_document.h"

#include "core/errors/errors.h"
#include "domain/document/creator_document_snapshot.h"
#include "domain/models/creator/templates/creator_column_rules.h"
#include "editor/controller/editor_document_controller.h"

#include <QSet>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// A missing layout, a layout that is no object, and an absent or null count all mean one column.
// Any other value that is not an integer throws, including 2.0, which JSON reads as a float.
int readLayoutCount(const std::optional<Json> &layout)
{
    if (!layout || !layout->is_object())
        return 1;
    const auto found = layout->find("count");
    if (found == layout->end() || found->is_null())
        return 1;
    if (!found->is_number_integer())
        throw FormatError(u"Belge sütun sayısı tam sayı olmalı."_s);
    // An unsigned value above INT64_MAX is capped first, since the cast could otherwise turn it
    // negative before it is validated.
    const qint64 count = found->is_number_unsigned() ? qint64(std::min<quint64>(found->get<quint64>(), INT64_MAX))
                                                     : found->get<qint64>();
    validateCreatorColumnCount(count);
    return int(count);
}

std::optional<qint64> parseAssignmentKey(const std::string &key)
{
    bool ok = false;
    const qint64 id = QString::fromStdString(key).toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

// Unlike the count, bad entries here do not throw: a key such as 12a or a value that is not a
// number is skipped.
QHash<qint64, int> readLayoutAssignments(const std::optional<Json> &layout, int count)
{
    QHash<qint64, int> assignments;
    if (!layout || !layout->is_object())
        return assignments;
    const auto found = layout->find("assignments");
    if (found == layout->end() || !found->is_object())
        return assignments;
    for (const auto &[key, value] : found->items()) {
        const std::optional<qint64> id = parseAssignmentKey(key);
        if (!id || !value.is_number())
            continue;
        // Clamping happens on the double, so a huge value cannot overflow the int. With three
        // columns 2.9 gives 2, 7 gives 2 and -1 gives 0.
        const double truncated = std::trunc(value.get<double>());
        assignments.insert(*id, int(std::clamp(truncated, 0.0, double(count - 1))));
    }
    return assignments;
}

StateError unverifiedColumnSave() { return StateError(u"Sütun kayıt yanıtı doğrulanamadı."_s); }

} // namespace

// Adapts a plain save function to the two-phase write. There is no state to lock or install, so
// finish does nothing.
CreatorColumnSave columnSaveOf(CreatorDocumentSave save)
{
    return [save = std::move(save)](const QList<CreatorIdeaDocumentBlock> &blocks,
                                    const QList<CreatorIdeaTask> &expected) {
        return CreatorDocumentWrite{.run = [save, blocks, expected] { return save(blocks, expected); },
                                    .finish = [](bool) {}};
    };
}

// Does the work of opening without needing a document. The count is read first because the
// assignments are clamped to it. Blocks passed in spare deriving them from the tasks, but each
// must carry the id of one of those tasks, or _partitionOf throws.
CreatorColumnDocument::Opening CreatorColumnDocument::prepare(const std::optional<Json> &layout,
                                                              const QList<CreatorIdeaTask> &tasks,
                                                              std::optional<QList<CreatorIdeaDocumentBlock>> blocks)
{
    Opening opening;
    opening._count = readLayoutCount(layout);
    opening._tasks = tasks;
    opening._partition = _partitionOf(tasks, readLayoutAssignments(layout, opening._count), opening._count,
                                      blocks ? *blocks : blocksFor(tasks));
    return opening;
}

CreatorColumnDocument::CreatorColumnDocument(const std::optional<Json> &layout, CreatorDocumentSave save,
                                             const QList<CreatorIdeaTask> &tasks, std::function<void()> afterStored)
    : CreatorColumnDocument(prepare(layout, tasks), std::move(save), std::move(afterStored))
{
}

CreatorColumnDocument::CreatorColumnDocument(Opening opening, CreatorDocumentSave save,
                                             std::function<void()> afterStored)
    : _save(std::move(save)), _afterStored(std::move(afterStored)), _count(opening._count)
{
    _setTasks(opening._tasks, std::nullopt);
    _install(std::move(opening._partition));
}

Json CreatorColumnDocument::layout() const { return _layoutOf(_assignments, _count); }

// Writes the form that readLayoutCount and readLayoutAssignments read back, with task ids as
// string keys.
Json CreatorColumnDocument::_layoutOf(const std::vector<std::pair<qint64, int>> &placed, int count)
{
    // Every task id stands once, so entries are appended without the map's linear key search.
    Json assignments = Json::object();
    Json::object_t &entries = assignments.get_ref<Json::object_t &>();
    entries.reserve(placed.size());
    for (const auto &[id, column] : placed)
        entries.emplace_back(std::to_string(id), column);
    return Json{{"count", count}, {"assignments", std::move(assignments)}};
}

// An empty list returns early, without building a controller.
QList<CreatorIdeaDocumentBlock> CreatorColumnDocument::blocksFor(const QList<CreatorIdeaTask> &tasks)
{
    if (tasks.isEmpty())
        return {};
    return EditorDocumentController::fromTasks(tasks)->exportBlocks();
}

// Runs all phases of a column save in one call.
QList<CreatorIdeaTask> CreatorColumnDocument::saveColumn(int index, const QList<CreatorIdeaDocumentBlock> &blocks,
                                                         const QList<CreatorIdeaTask> &expected)
{
    const CreatorDocumentWrite write = beginColumnSave(index, blocks, expected);
    QList<CreatorIdeaTask> saved;
    try {
        saved = write.run();
    } catch (...) {
        // Releases the document before the error travels on; otherwise each later save would be
        // refused as still running.
        write.finish(false);
        throw;
    }
    write.finish(true);
    return saved;
}

// Locks the document at once and returns the two phases. run works on captured copies and does not
// touch this object, whereas finish uses it, so the document must still exist then, though it may
// already be disposed. Call finish once, after run: it moves the outcome away.
CreatorDocumentWrite CreatorColumnDocument::beginColumnSave(int index, const QList<CreatorIdeaDocumentBlock> &blocks,
                                                            const QList<CreatorIdeaTask> &expected,
                                                            std::function<void(const Json &layout)> stored)
{
    if (_saving)
        throw StateError(u"Belge kaydı sürüyor."_s);
    // A column gone since is refused by the write, after the session found its edits undone.
    const bool inRange = index >= 0 && index < _count;
    // What the write reads is copied now; the copies share their data with the document's lists.
    struct Stored {
        QList<CreatorIdeaTask> tasks;
        // Made here too: the list the save stored comes back through the workspace's following.
        QString signature;
        Partition partition;
    };
    // Carries the result from run to finish; both closures share ownership of it.
    auto outcome = std::make_shared<Stored>();
    _saving = true;
    // Raised here and again in _endWrite, so a value read before a write differs both during and
    // after it.
    ++_writeEpoch;
    CreatorDocumentWrite write;
    write.run = [save = _save, stored = std::move(stored), outcome, index, blocks, expected, inRange,
                 column = inRange ? _columns[std::size_t(index)] : QList<CreatorIdeaTask>(), others = _columnBlocks,
                 tasks = _tasks, count = _count] {
        // The caller's expected tasks must match the column as it stood when the save began.
        // Without this, a draft based on older content would overwrite a newer column.
        if (!inRange || creatorDocumentSnapshot(expected) != creatorDocumentSnapshot(column))
            throw StateError(u"Sütun başka bir yerde değişti. Taslak korunuyor."_s);
        ColumnBlocks sentColumns(static_cast<std::size_t>(count));
        QList<CreatorIdeaDocumentBlock> sent;
        // The save function takes a whole document, so the untouched columns go along as stored.
        // For index 1 of three, the order sent is others[0], blocks, others[2].
        for (int each = 0; each < count; ++each) {
            sentColumns[std::size_t(each)] = each == index ? blocks : others[std::size_t(each)];
            sent += sentColumns[std::size_t(each)];
        }
        // Checked before save is called, so a block id sitting in two columns is refused with
        // nothing written.
        if (!hasDistinctCreatorBlockIds(sent))
            throw unverifiedColumnSave();
        const QList<CreatorIdeaTask> result = save(sent, tasks);
        if (!_resultMapsOneToOne(sent, result))
            throw unverifiedColumnSave();
        outcome->tasks = _orderedResult(sent, result, false);
        outcome->signature = creatorDocumentSnapshot(outcome->tasks);
        outcome->partition = _partitionOf(outcome->tasks, _sentAssignments(outcome->tasks, sentColumns), count);
        // Every open column compares its list with what it shows once the save is taken in.
        for (const QList<CreatorIdeaTask> &each : outcome->partition.columns)
            outcome->partition.columnSignatures.emplace_back(creatorDocumentSnapshot(each));
        // The callback gets the new layout while still inside run, before the document has taken
        // it in. If it throws, run fails too.
        if (stored)
            stored(_layoutOf(outcome->partition.assignments, count));
        return outcome->partition.columns[std::size_t(index)];
    };
    write.finish = [this, outcome](bool succeeded) {
        // Installing comes before _endWrite, so that a task list deferred during the save is
        // compared with the new signature and dropped if it is the same content.
        if (succeeded && !isDisposed()) {
            _setTasks(outcome->tasks, std::move(outcome->signature));
            _install(std::move(outcome->partition));
        }
        _endWrite();
        // Runs after the lock is released, so the callback may begin another save. Disposal is
        // tested again because listeners have been notified in between.
        if (succeeded && !isDisposed() && _afterStored)
            _afterStored();
    };
    return write;
}

// Appends template blocks below the existing content of each column, adding columns when the
// template has more. The document's own fields change only after the save result has been
// verified, so a refused template leaves them as they were.
void CreatorColumnDocument::importColumns(const QList<QList<CreatorIdeaDocumentBlock>> &columns)
{
    _runOperation([&] {
        for (const auto &column : columns)
            if (std::ranges::any_of(column, [](const CreatorIdeaDocumentBlock &block) { return block.id.has_value(); }))
                throw StateError(u"Şablon mevcut madde kimliği içeremez; hiçbir içerik değiştirilmedi."_s);
        // A document of two columns and a template of three give three; a narrower template leaves
        // the count alone.
        const qint64 newCount = std::max<qint64>(_count, columns.size());
        validateCreatorColumnCount(newCount);
        ColumnBlocks sentColumns(static_cast<std::size_t>(newCount));
        QList<CreatorIdeaDocumentBlock> sent;
        for (int column = 0; column < newCount; ++column) {
            QList<CreatorIdeaDocumentBlock> &blocks = sentColumns[std::size_t(column)];
            if (column < _count)
                blocks = _columnBlocks[std::size_t(column)];
            if (column < columns.size())
                blocks += columns[column];
            sent += blocks;
        }
        QSet<qint64> existing;
        for (const CreatorIdeaTask &task : _tasks)
            if (task.id())
                existing.insert(*task.id());
        // The save receives the full document, so a stored task missing from the blocks would be
        // lost. The ids carried must equal the stored ids exactly, with none missing and none
        // extra.
        QSet<qint64> carried;
        for (const CreatorIdeaDocumentBlock &block : sent)
            if (block.id)
                carried.insert(*block.id);
        if (!hasDistinctCreatorBlockIds(sent) || carried != existing)
            throw StateError(u"Mevcut belge bütünüyle korunamadığı için şablon eklenmedi."_s);
        const QList<CreatorIdeaTask> result = _save(sent, _tasks);
        if (!_resultMapsOneToOne(sent, result))
            throw StateError(u"Şablon kayıt yanıtı doğrulanamadı."_s);
        const QList<CreatorIdeaTask> ordered = _orderedResult(sent, result, true);
        _count = int(newCount);
        _setTasks(ordered, std::nullopt);
        _partition(_sentAssignments(ordered, sentColumns));
    });
    if (_afterStored)
        _afterStored();
}

// Takes in a task list from outside. Content equal to the current list is ignored without
// notifying, which also absorbs the echo of the document's own save.
void CreatorColumnDocument::receiveTasks(const QList<CreatorIdeaTask> &tasks)
{
    if (isDisposed())
        return;
    QString arrived = creatorDocumentSnapshot(tasks);
    if (arrived == signature())
        return;
    // Replacing the lists during a write would pull them from under it. A later differing list
    // overwrites the one waiting here, and _endWrite delivers it.
    if (_saving) {
        _deferredTasks = tasks;
        return;
    }
    _setTasks(tasks, std::move(arrived));
    // The present placements are passed on by task id, so tasks that stay known keep their column.
    _partition(_assignmentMap());
    notifyListeners();
}

// Columns can be removed only when they have no content: going from 4 to 2 examines columns 2 and
// 3. When the count grows, the loop has nothing to visit.
void CreatorColumnDocument::setCount(qint64 count)
{
    if (_saving)
        throw StateError(u"Belge kaydı sürüyor."_s);
    validateCreatorColumnCount(count);
    for (qint64 column = count; column < _count; ++column)
        if (creatorColumnHasContent(_columnBlocks[std::size_t(column)]))
            throw StateError(u"Kaldırılacak sütunlarda içerik var. Önce içeriği taşıyın veya sütunları boşaltın."_s);
    if (count == _count)
        return;
    _count = int(count);
    _partition(_assignmentMap());
    notifyListeners();
}

void CreatorColumnDocument::dispose()
{
    ChangeNotifier::dispose();
}

// Holds the lock while the operation runs and releases it on return and on exception alike.
// Listeners are notified before the caller gets the result.
template <class Operation>
auto CreatorColumnDocument::_runOperation(Operation &&operation) -> decltype(operation())
{
    // A save begun and not yet finished holds the document; one begun inside the save function
    // would interleave with the one it sits in.
    if (_saving)
        throw StateError(u"Belge kaydı sürüyor."_s);
    _saving = true;
    ++_writeEpoch;
    try {
        if constexpr (std::is_void_v<decltype(operation())>) {
            operation();
            _endWrite();
        } else {
            auto result = operation();
            _endWrite();
            return result;
        }
    } catch (...) {
        _endWrite();
        throw;
    }
}

void CreatorColumnDocument::_endWrite()
{
    // Must be cleared before receiveTasks is called, which would otherwise just defer the same
    // list again.
    _saving = false;
    ++_writeEpoch;
    std::optional<QList<CreatorIdeaTask>> deferred = std::exchange(_deferredTasks, std::nullopt);
    if (isDisposed())
        return;
    if (deferred)
        receiveTasks(*deferred);
    // Notifies even if no task changed, since the end of the write is itself a change of state. A
    // deferred list that was taken in has already caused a notification of its own.
    notifyListeners();
}

// Tells whether each sent block can be paired with one result task. Sending 5, new, 7 and getting
// 5, 7, 9 passes, as 3 ids less 2 sent ones leave 1 for the new block; getting 5, 8, 9 fails
// because 7 is gone. The sent ids must be distinct, which callers check beforehand.
bool CreatorColumnDocument::_resultMapsOneToOne(const QList<CreatorIdeaDocumentBlock> &sent,
                                                const QList<CreatorIdeaTask> &result)
{
    if (result.size() != sent.size())
        return false;
    QSet<qint64> resultIds;
    for (const CreatorIdeaTask &task : result) {
        if (!task.id() || resultIds.contains(*task.id()))
            return false;
        resultIds.insert(*task.id());
    }
    qsizetype newBlocks = 0;
    qsizetype sentIds = 0;
    for (const CreatorIdeaDocumentBlock &block : sent) {
        if (!block.id) {
            ++newBlocks;
            continue;
        }
        if (!resultIds.contains(*block.id))
            return false;
        ++sentIds;
    }
    return resultIds.size() - sentIds == newBlocks;
}

// Puts the result in the order of the sent blocks, handing new ids to blocks without one in turn.
// Sending 5, new, 7 and getting 5, 7, 9 gives 5, 9, 7. New ids are taken in list order, or in the
// order of the result's exported blocks when the flag is set. Call it only after
// _resultMapsOneToOne has accepted the pair, since the lookups here are unchecked.
QList<CreatorIdeaTask> CreatorColumnDocument::_orderedResult(const QList<CreatorIdeaDocumentBlock> &sent,
                                                             const QList<CreatorIdeaTask> &result,
                                                             bool newIdsInDocumentOrder)
{
    QSet<qint64> sentIds;
    for (const CreatorIdeaDocumentBlock &block : sent)
        if (block.id)
            sentIds.insert(*block.id);
    QHash<qint64, CreatorIdeaTask> byId;
    QList<qint64> newIds;
    for (const CreatorIdeaTask &task : result) {
        byId.insert(*task.id(), task);
        if (!newIdsInDocumentOrder && !sentIds.contains(*task.id()))
            newIds.push_back(*task.id());
    }
    if (newIdsInDocumentOrder)
        for (const CreatorIdeaDocumentBlock &block : blocksFor(result))
            if (!sentIds.contains(*block.id))
                newIds.push_back(*block.id);
    QList<CreatorIdeaTask> ordered;
    ordered.reserve(sent.size());
    qsizetype nextNew = 0;
    for (const CreatorIdeaDocumentBlock &block : sent)
        ordered.push_back(*byId.constFind(block.id ? *block.id : newIds[nextNew++]));
    return ordered;
}

// Walks the ordered tasks in step with the blocks of all columns, so both must have the same total
// length. With column sizes 2 and 1, the first two tasks get column 0 and the third gets column 1.
QHash<qint64, int> CreatorColumnDocument::_sentAssignments(const QList<CreatorIdeaTask> &ordered,
                                                          const ColumnBlocks &sentColumns)
{
    QHash<qint64, int> assignments;
    qsizetype k = 0;
    for (std::size_t column = 0; column < sentColumns.size(); ++column)
        for (qsizetype i = 0; i < sentColumns[column].size(); ++i)
            assignments.insert(*ordered[k++].id(), int(column));
    return assignments;
}

// Computed on first use and kept until _setTasks replaces the list.
const QString &CreatorColumnDocument::signature() const
{
    if (!_tasksSignature)
        _tasksSignature = creatorDocumentSnapshot(_tasks);
    return *_tasksSignature;
}

// Passing no signature discards the cached one; keeping it would make receiveTasks compare
// arrivals with the old tasks.
void CreatorColumnDocument::_setTasks(const QList<CreatorIdeaTask> &tasks, std::optional<QString> signature)
{
    _tasks = tasks;
    _tasksSignature = std::move(signature);
}

QHash<qint64, int> CreatorColumnDocument::_assignmentMap() const
{
    QHash<qint64, int> map;
    map.reserve(qsizetype(_assignments.size()));
    for (const auto &[id, column] : _assignments)
        map.insert(id, column);
    return map;
}

// Splits the blocks over the columns in document order. Roots choose the column and nested blocks
// follow the root before them, whatever their own assignment says. If 5 and 7 are roots assigned
// to columns 1 and 0, and 6 is nested under 5, column 0 holds 7 and column 1 holds 5 and 6.
CreatorColumnDocument::Partition CreatorColumnDocument::_partitionOf(const QList<CreatorIdeaTask> &tasks,
                                                                     const QHash<qint64, int> &assignments, int count,
                                                                     const QList<CreatorIdeaDocumentBlock> &blocks)
{
    QHash<qint64, qsizetype> indexById;
    for (qsizetype i = 0; i < tasks.size(); ++i)
        if (tasks[i].id())
            indexById.insert(*tasks[i].id(), i);
    Partition partition;
    partition.columns.resize(static_cast<std::size_t>(count));
    // A column's blocks are its share of the document's blocks, in the same order and depths.
    partition.columnBlocks.resize(static_cast<std::size_t>(count));
    partition.assignments.reserve(std::size_t(tasks.size()));
    int current = 0;
    for (const CreatorIdeaDocumentBlock &block : blocks) {
        const auto found = block.id ? indexById.constFind(*block.id) : indexById.constEnd();
        if (found == indexById.constEnd())
            throw StateError(u"A block of the document is not among its tasks."_s);
        // A root without an assignment goes to column 0, and one assigned past the end moves to
        // the last column.
        if (block.depth == 0)
            current = std::clamp(assignments.value(*block.id, 0), 0, count - 1);
        QList<CreatorIdeaTask> &column = partition.columns[std::size_t(current)];
        // The order is renumbered from 0 within each column, so these copies can differ in
        // sortOrder from the entries of the full task list.
        column.push_back(tasks[*found].copyWith({.sortOrder = double(column.size())}));
        partition.columnBlocks[std::size_t(current)].push_back(block);
        partition.assignments.emplace_back(*block.id, current);
    }
    return partition;
}

// Filled on first request unless a save already supplied it. An index outside the columns throws
// std::out_of_range through at().
const QString &CreatorColumnDocument::columnSignature(int index) const
{
    std::optional<QString> &signature = _columnSignatures.at(std::size_t(index));
    if (!signature)
        signature = creatorDocumentSnapshot(_columns.at(std::size_t(index)));
    return *signature;
}

void CreatorColumnDocument::_install(Partition partition)
{
    // Pads missing signatures with empty ones so that columnSignature has a slot per column. This
    // needs the size of the columns, so it comes before they are moved out.
    partition.columnSignatures.resize(partition.columns.size());
    _columnSignatures = std::move(partition.columnSignatures);
    _columns = std::move(partition.columns);
    _assignments = std::move(partition.assignments);
    _columnBlocks = std::move(partition.columnBlocks);
}

} // namespace orvel
