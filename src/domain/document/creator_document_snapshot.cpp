/*
 * Turns task rows into one JSON text that can be compared as a whole: the rows are ordered by id,
 * each becomes an array, and the array of those arrays is written out. A value is known only by
 * its position, so an absent optional is written as null, not left out.
 */
#include "domain/document/creator_document_snapshot.h"

#include "core/utils/json.h"

#include <algorithm>

namespace orvel {
namespace {

Json optionalInteger(const std::optional<qint64> &value)
{
    return value ? Json(*value) : Json(nullptr);
}

Json signatureRow(const CreatorIdeaTask &task)
{
    // The order of the pushes is part of the result: moving one changes the text of rows that did
    // not change.
    Json row = Json::array();
    row.push_back(optionalInteger(task.id()));
    row.push_back(task.ideaId());
    row.push_back(optionalInteger(task.parentId()));
    row.push_back(jsonString(task.title()));
    row.push_back(task.textFormat().isEmpty() ? Json(nullptr) : task.textFormat().toJson());
    row.push_back(task.table() ? task.table()->toJson() : Json(nullptr));
    row.push_back(task.isCompleted());
    row.push_back(task.sortOrder());
    row.push_back(task.createdAt().microsecondsSinceEpoch());
    row.push_back(jsonString(toCode(task.blockType())));
    row.push_back(task.priority());
    if (task.plannedDate()) {
        const Instant &date = *task.plannedDate();
        row.push_back(Json::array({date.year(), date.month(), date.day()}));
    } else {
        row.push_back(nullptr);
    }
    return row;
}

} // namespace

QString creatorDocumentSnapshot(const QList<CreatorIdeaTask> &tasks)
{
    QList<CreatorIdeaTask> sorted = tasks;
    // A missing id sorts as -1; the stable sort keeps several such rows in their input order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const CreatorIdeaTask &a, const CreatorIdeaTask &b) {
        return a.id().value_or(-1) < b.id().value_or(-1);
    });
    Json rows = Json::array();
    for (const CreatorIdeaTask &task : sorted)
        rows.push_back(signatureRow(task));
    return writeJson(rows);
}

} // namespace orvel
