#pragma once

#include "domain/models/creator/creator_idea_document_block.h"
#include "domain/models/creator/creator_idea_task.h"

#include <QList>
#include <QString>
#include <mutex>
#include <optional>

namespace orvel {

// The stored state an open column compares itself with: the tasks it was loaded from or stored
// as, and the blocks its controller made of them. The texts the comparisons read (the tasks'
// snapshot, and the blocks written out with and without their ids) are made once, on whichever
// thread first asks, and kept: a column opens without them, and a worker can make them ahead.
// Immutable otherwise; safe to share between threads.
class CreatorSessionBaseline {
public:
    // `signature`, when known already, is the tasks' snapshot text.
    CreatorSessionBaseline(QList<CreatorIdeaTask> tasks, QList<CreatorIdeaDocumentBlock> blocks,
                           std::optional<QString> signature = std::nullopt);
    CreatorSessionBaseline(const CreatorSessionBaseline &) = delete;
    CreatorSessionBaseline &operator=(const CreatorSessionBaseline &) = delete;

    // creatorDocumentSnapshot of the tasks: how a stored list is told from this one.
    const QString &signature() const;
    // The blocks written out with their ids: a save of the same text changes nothing.
    const QString &content() const;
    // The same without the ids: what a transition's checkpoint compares the shown column with.
    const QString &contentWithoutIds() const;
    // Makes every text now.
    void warm() const;

    // The blocks as the comparisons write them out; the lone blank row of an empty column
    // stands for no content when written without ids.
    static QString serialize(const QList<CreatorIdeaDocumentBlock> &blocks, bool withIds);

private:
    void _makeContents() const;

    QList<CreatorIdeaTask> _tasks;
    mutable QList<CreatorIdeaDocumentBlock> _blocks;
    mutable std::once_flag _signatureOnce;
    mutable QString _signature;
    mutable std::once_flag _contentsOnce;
    mutable QString _content;
    mutable QString _contentWithoutIds;
};

} // namespace orvel
