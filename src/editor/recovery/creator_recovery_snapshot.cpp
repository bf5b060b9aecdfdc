/*
 * Turns the columns of open editors into one DocumentRevisionSnapshot, or throws StateError and
 * returns nothing. Each column's tasks are first indexed by id, then its rows are walked in order,
 * checked for nesting and turned into blocks by capturedRow. The index lets a row with an id be
 * checked against the task it came from.
 */
#include "editor/recovery/creator_recovery_snapshot.h"

#include "core/errors/errors.h"

#include <map>
#include <set>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Row key 7 of column a without an id becomes draft:a:7; a row whose task has sync id s1 becomes
// persisted:s1.
DocumentRevisionBlock capturedRow(const EditorRow &row, const QString &columnId,
                                  const std::map<qint64, const CreatorIdeaTask *> &tasks)
{
    std::optional<QString> syncId;
    QString key = u"draft:"_s + columnId + u':' + QString::number(row.localKey());
    if (row.id()) {
        // The creation times are compared as instants, so the same moment written in two time
        // zones still matches.
        const auto task = tasks.find(*row.id());
        if (task == tasks.end() || !task->second->syncId() || task->second->syncId()->isEmpty()
            || !task->second->createdAt().isAtSameMomentAs(row.createdAt()))
            throw StateError(u"Kurtarma maddesinin kalıcı kimliği doğrulanamadı."_s);
        // The check runs one way: a row may carry a table its task lacks.
        if (task->second->table() && !row.table())
            throw StateError(u"Kurtarma taslağındaki tablo doğrulanamadı."_s);
        syncId = task->second->syncId();
        key = u"persisted:"_s + *syncId;
    }
    return DocumentRevisionBlock(key, syncId, row.depth(), row.title(),
                                 row.isTodo() ? DocumentRevisionBlockType::todo : DocumentRevisionBlockType::paragraph,
                                 row.isCompleted(), row.createdAt(), row.priority(), row.plannedDate(),
                                 row.textFormat(), row.table());
}

} // namespace

DocumentRevisionSnapshot captureCreatorRecoverySnapshot(const QList<CreatorRecoveryColumn> &columns, qint64 ideaId,
                                                        const QString &title)
{
    std::set<QString> columnIds;
    QList<DocumentRevisionColumn> captured;
    for (const CreatorRecoveryColumn &column : columns) {
        // Draft keys contain the column id, so a repeated id could give two rows the same key.
        if (column.columnId().isEmpty() || !columnIds.insert(column.columnId()).second)
            throw StateError(u"Kurtarma sütununun kimliği doğrulanamadı."_s);
        std::map<qint64, const CreatorIdeaTask *> tasks;
        for (const CreatorIdeaTask &task : column.tasks())
            if (!task.id() || task.ideaId() != ideaId || !tasks.emplace(*task.id(), &task).second)
                throw StateError(u"Kurtarma belgesinin madde kimlikleri doğrulanamadı."_s);
        QList<DocumentRevisionBlock> blocks;
        std::optional<int> previousDepth;
        for (const EditorRow &row : column.rows()) {
            // The first row must have depth 0, and later ones may go one level deeper at most: 0,
            // 1, 2, 0 passes, 0, 2 throws.
            if (previousDepth ? row.depth() > *previousDepth + 1 : row.depth() != 0)
                throw StateError(u"Kurtarma belgesinin madde hiyerarşisi geçersiz."_s);
            previousDepth = row.depth();
            blocks.append(capturedRow(row, column.columnId(), tasks));
        }
        captured.append(DocumentRevisionColumn(std::move(blocks), column.weight()));
    }
    return DocumentRevisionSnapshot(std::move(captured), title);
}

} // namespace orvel
