#pragma once

#include "domain/models/creator/creator_idea_document_block.h"
#include "domain/models/creator/creator_idea_task.h"
#include "editor/session/editor_session_worker.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace orvel::testing {

inline Instant documentCreatedAt() { return Instant::utc(2024, 5, 6, 9, 30); }

inline CreatorIdeaTask ideaTask(qint64 id, const QString &title, std::optional<qint64> parentId = std::nullopt,
                                double sortOrder = 0,
                                CreatorIdeaBlockType type = CreatorIdeaBlockType::paragraph)
{
    return CreatorIdeaTask(CreatorIdeaTaskFields{.id = id,
                                                 .syncId = QStringLiteral("s%1").arg(id),
                                                 .ideaId = 7,
                                                 .parentId = parentId,
                                                 .title = title,
                                                 .sortOrder = sortOrder,
                                                 .createdAt = documentCreatedAt(),
                                                 .blockType = type});
}

inline QStringList titlesOf(const QList<CreatorIdeaTask> &tasks)
{
    QStringList titles;
    for (const CreatorIdeaTask &task : tasks)
        titles << task.title();
    return titles;
}

// The idea's whole document kept in memory as a store keeps it: blocks without an id get the
// next id, parents follow the depths, siblings are numbered in order. `answer` may rewrite the
// stored answer to script a faulty store.
class InMemoryIdeaDocument {
public:
    QList<CreatorIdeaTask> replace(const QList<CreatorIdeaDocumentBlock> &blocks, const QList<CreatorIdeaTask> &expected)
    {
        ++calls;
        lastExpected = expected;
        QList<CreatorIdeaTask> stored;
        QList<qint64> parents;
        QList<int> siblings{0};
        for (const CreatorIdeaDocumentBlock &block : blocks) {
            const qint64 id = block.id ? *block.id : nextId++;
            parents.resize(block.depth);
            siblings.resize(block.depth + 1);
            stored.push_back(CreatorIdeaTask(CreatorIdeaTaskFields{
                .id = id,
                .syncId = QStringLiteral("s%1").arg(id),
                .ideaId = 7,
                .parentId = block.depth == 0 ? std::nullopt : std::optional<qint64>(parents.back()),
                .title = block.title,
                .isCompleted = block.isCompleted,
                .sortOrder = double(siblings[block.depth]++),
                .createdAt = block.createdAt,
                .blockType = block.blockType,
                .priority = block.priority,
                .plannedDate = block.plannedDate,
                .textFormat = block.textFormat.value_or(DocumentTextFormat()),
                .table = block.table}));
            parents.push_back(id);
            siblings.push_back(0);
        }
        return answer ? answer(stored) : stored;
    }
    std::function<QList<CreatorIdeaTask>(const QList<CreatorIdeaDocumentBlock> &, const QList<CreatorIdeaTask> &)>
    saveFunction()
    {
        return [this](const QList<CreatorIdeaDocumentBlock> &blocks, const QList<CreatorIdeaTask> &expected) {
            return replace(blocks, expected);
        };
    }

    qint64 nextId = 100;
    int calls = 0;
    QList<CreatorIdeaTask> lastExpected;
    std::function<QList<CreatorIdeaTask>(QList<CreatorIdeaTask>)> answer;
};

// Keeps the jobs handed to the worker until the test lets the worker come to them: `finishNext`
// runs the oldest and hands its answer back, as a worker thread and the event loop would.
struct RecordedWorker {
    std::vector<std::pair<std::function<void()>, std::function<void()>>> handed;
    EditorSessionWorker worker()
    {
        return [this](std::function<void()> job, std::function<void()> answer) {
            handed.emplace_back(std::move(job), std::move(answer));
        };
    }
    void finishNext()
    {
        auto [job, answer] = std::move(handed.front());
        handed.erase(handed.begin());
        job();
        answer();
    }
};

} // namespace orvel::testing
