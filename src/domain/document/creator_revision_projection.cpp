/*
 * Builds a revision snapshot from flat task rows and an optional column layout. The rows are first
 * checked and grouped by parent, then each sibling list is sorted, and an explicit stack walks the
 * trees depth first, appending each row to the column of its top-level ancestor. The checks must
 * come first: the walk reads ids and sync ids without testing them again. Weights are read last
 * and pair with the columns by index.
 */
#include "domain/document/creator_revision_projection.h"

#include "core/errors/errors.h"
#include "domain/document/document_json.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <limits>

namespace orvel {
namespace {

// A layout entry, or null when the layout or the entry is absent.
const Json &layoutEntry(const std::optional<Json> &layout, const char *key)
{
    // Static, so that the reference returned for an absent entry outlives the call; any other
    // result points into the caller's layout.
    static const Json null;
    if (!layout || !layout->is_object())
        return null;
    const auto found = layout->find(key);
    return found == layout->end() ? null : *found;
}

// A layout number taken as an integer by dropping the fraction.
qint64 truncatedInteger(const Json &value, const QString &name)
{
    if (!value.is_number())
        throw TypeError(QStringLiteral("Layout value is not a number."), name, QString::fromStdString(value.dump()));
    // Integers are taken exactly before the double path, which would round large ones.
    if (const std::optional<qint64> integer = jsonInteger(value))
        return *integer;
    // An unsigned value that jsonInteger refused is above the qint64 maximum, so it saturates
    // there.
    if (value.is_number_unsigned())
        return std::numeric_limits<qint64>::max();
    const double real = std::trunc(value.get<double>());
    if (!std::isfinite(real))
        throw StateError(QStringLiteral("Geçersiz belge sütun düzeni."));
    // Casting a double outside the qint64 range is undefined, hence the clamp to bounds just
    // inside it; 2.9 has already become 2, and 1e30 becomes 9.0e18.
    return static_cast<qint64>(std::clamp(real, -9.0e18, 9.0e18));
}

StateError identityError() { return StateError(QStringLiteral("Belge blok kimlikleri doğrulanamadı.")); }

QList<CreatorIdeaTask> sortedSiblings(QList<CreatorIdeaTask> rows)
{
    std::stable_sort(rows.begin(), rows.end(), [](const CreatorIdeaTask &a, const CreatorIdeaTask &b) {
        return compareCreatorIdeaTaskOrder(a, b) < 0;
    });
    return rows;
}

DocumentRevisionBlock revisionBlock(const CreatorIdeaTask &task, int depth)
{
    // Needs a task with a sync id, which the row checks in creatorCanonicalRevision ensure.
    const QString syncId = *task.syncId();
    // Limits a number to -1..high: with high 6, a priority of 9 becomes 6 and -4 becomes -1.
    const auto bounded = [](qint64 number, qint64 high) { return static_cast<int>(std::clamp<qint64>(number, -1, high)); };
    return DocumentRevisionBlock(QStringLiteral("persisted:") + syncId, syncId, depth, task.title(),
                                 task.blockType() == CreatorIdeaBlockType::todo ? DocumentRevisionBlockType::todo
                                                                               : DocumentRevisionBlockType::paragraph,
                                 task.isCompleted(), task.createdAt(), bounded(task.priority(), 6), task.plannedDate(),
                                 task.textFormat(), task.table());
}

} // namespace

DocumentRevisionSnapshot creatorCanonicalRevision(const std::optional<Json> &layout,
                                                  const std::optional<QString> &legacyMarkdownBody,
                                                  const QList<CreatorIdeaTask> &tasks, const QString &title)
{
    const Json &countValue = layoutEntry(layout, "count");
    const qint64 count = countValue.is_null() ? 1 : truncatedInteger(countValue, QStringLiteral("count"));
    if (count < 1)
        throw StateError(QStringLiteral("Geçersiz belge sütun düzeni."));

    QHash<qint64, CreatorIdeaTask> byId;
    QSet<QString> syncIds;
    QHash<qint64, QList<CreatorIdeaTask>> children;
    QList<CreatorIdeaTask> topLevel;
    for (const CreatorIdeaTask &task : tasks) {
        // Ids must be present, positive and unique, since the maps and the walk are keyed by them;
        // all rows must share the idea of the first one.
        if (!task.id() || *task.id() < 1 || !task.syncId() || !std::isfinite(task.sortOrder())
            || byId.contains(*task.id()) || syncIds.contains(*task.syncId()) || task.ideaId() != tasks.first().ideaId())
            throw identityError();
        byId.insert(*task.id(), task);
        syncIds.insert(*task.syncId());
        if (task.parentId())
            children[*task.parentId()].push_back(task);
        else
            topLevel.push_back(task);
    }
    // A separate pass, because a child may come before its parent in the input.
    for (const CreatorIdeaTask &task : tasks)
        if (task.parentId() && !byId.contains(*task.parentId()))
            throw StateError(QStringLiteral("Belge hiyerarşisi doğrulanamadı."));
    for (auto it = children.begin(); it != children.end(); ++it)
        *it = sortedSiblings(*it);
    topLevel = sortedSiblings(topLevel);

    const Json &assignments = layoutEntry(layout, "assignments");
    if (!assignments.is_null() && !assignments.is_object())
        throw TypeError(QStringLiteral("Layout assignments are not an object."), QStringLiteral("assignments"));
    struct Entry {
        CreatorIdeaTask task;
        qint64 column;
        int depth;
    };
    std::vector<Entry> stack;
    // Pushed in reverse so that the first sibling is popped first. With top-level A and B, and C
    // under A, the walk emits A at depth 0, C at depth 1, then B at depth 0.
    for (auto it = topLevel.crbegin(); it != topLevel.crend(); ++it) {
        qint64 column = 0;
        // Only top-level rows are looked up; a row without an assignment goes to column 0, and
        // descendants inherit the column.
        if (assignments.is_object()) {
            const auto found = assignments.find(QString::number(*it->id()).toStdString());
            if (found != assignments.end())
                column = truncatedInteger(*found, QStringLiteral("assignments"));
        }
        // Keeps the column a valid index into the blocks below.
        if (column < 0 || column >= count)
            throw StateError(QStringLiteral("Geçersiz sütun ataması."));
        stack.push_back({*it, column, 0});
    }

    std::vector<QList<DocumentRevisionBlock>> blocks(static_cast<std::size_t>(count));
    QSet<qint64> emitted;
    while (!stack.empty()) {
        const Entry entry = stack.back();
        stack.pop_back();
        const qint64 id = *entry.task.id();
        if (emitted.contains(id))
            throw StateError(QStringLiteral("Belge hiyerarşisi döngü içeriyor."));
        emitted.insert(id);
        blocks[static_cast<std::size_t>(entry.column)].push_back(revisionBlock(entry.task, entry.depth));
        const QList<CreatorIdeaTask> &kids = children.value(id);
        for (auto it = kids.crbegin(); it != kids.crend(); ++it)
            stack.push_back({*it, entry.column, entry.depth + 1});
    }
    // Rows whose parents form a ring, such as 5 under 6 and 6 under 5, pass the parent check but
    // hang from no top-level row, so the walk misses them and the count falls short.
    if (emitted.size() < tasks.size())
        throw StateError(QStringLiteral("Belge hiyerarşisi bağlantısız."));

    const Json &weights = layoutEntry(layout, "weights");
    if (!weights.is_null() && !weights.is_array())
        throw TypeError(QStringLiteral("Layout weights are not an array."), QStringLiteral("weights"));
    QList<DocumentRevisionColumn> columns;
    for (std::size_t index = 0; index < blocks.size(); ++index) {
        double weight = 1.0;
        // Columns past the end of the list keep weight 1.0, and surplus weights are ignored: three
        // columns with [2] get 2, 1 and 1.
        if (weights.is_array() && index < weights.size()) {
            if (!weights[index].is_number())
                throw TypeError(QStringLiteral("Layout weight is not a number."), QStringLiteral("weights"));
            weight = weights[index].get<double>();
        }
        columns.push_back(DocumentRevisionColumn(std::move(blocks[index]), weight));
    }
    return DocumentRevisionSnapshot(std::move(columns), title, legacyMarkdownBody);
}

} // namespace orvel
