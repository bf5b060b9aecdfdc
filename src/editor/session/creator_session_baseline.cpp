/*
 * Turns blocks and tasks into comparison texts, each computed on first demand and then kept. One
 * once-flag guards the task snapshot and a second guards both block texts, so threads that ask at
 * the same time wait for a single computation and then read the same string. The two block texts
 * have to be made in one step, because the block list is emptied right after them.
 */
#include "editor/session/creator_session_baseline.h"

#include "core/utils/json.h"
#include "domain/document/creator_document_snapshot.h"

namespace orvel {
namespace {

// The lone blank row a new or emptied column shows; it stands for no content at all.
bool isSyntheticEmptyDocumentPlaceholder(const QList<CreatorIdeaDocumentBlock> &blocks)
{
    if (blocks.size() != 1)
        return false;
    const CreatorIdeaDocumentBlock &block = blocks.front();
    return !block.id && block.depth == 0 && block.title.isEmpty() && !block.isCompleted
           && block.blockType == CreatorIdeaBlockType::paragraph && block.priority == 3 && !block.plannedDate
           && (!block.textFormat || block.textFormat->isEmpty()) && !block.table;
}

} // namespace

CreatorSessionBaseline::CreatorSessionBaseline(QList<CreatorIdeaTask> tasks, QList<CreatorIdeaDocumentBlock> blocks,
                                               std::optional<QString> signature)
    : _tasks(std::move(tasks)), _blocks(std::move(blocks))
{
    // Using up the flag here makes signature() return the handed text without computing a
    // snapshot. With no signature the flag stays unused and the first caller does the work.
    if (signature)
        std::call_once(_signatureOnce, [&] { _signature = std::move(*signature); });
}

const QString &CreatorSessionBaseline::signature() const
{
    std::call_once(_signatureOnce, [this] { _signature = creatorDocumentSnapshot(_tasks); });
    return _signature;
}

void CreatorSessionBaseline::_makeContents() const
{
    std::call_once(_contentsOnce, [this] {
        _content = serialize(_blocks, true);
        _contentWithoutIds = serialize(_blocks, false);
        // The texts stand for the blocks from now on.
        _blocks = {};
    });
}

const QString &CreatorSessionBaseline::content() const
{
    _makeContents();
    return _content;
}

const QString &CreatorSessionBaseline::contentWithoutIds() const
{
    _makeContents();
    return _contentWithoutIds;
}

void CreatorSessionBaseline::warm() const
{
    signature();
    _makeContents();
}

QString CreatorSessionBaseline::serialize(const QList<CreatorIdeaDocumentBlock> &blocks, bool withIds)
{
    Json content = Json::array();
    // The lone blank row and a list with no blocks both give an empty array here. With ids the
    // blank row is still written as an entry, so those two texts differ.
    if (!withIds && isSyntheticEmptyDocumentPlaceholder(blocks))
        return writeJson(content);
    for (const CreatorIdeaDocumentBlock &block : blocks) {
        Json entry = Json::array();
        // The id leads the entry, null for a block without one, so an entry has ten elements with
        // ids and nine without.
        if (withIds)
            entry.push_back(block.id ? Json(*block.id) : Json());
        entry.push_back(block.depth);
        entry.push_back(jsonString(block.title));
        // A missing format and an empty one both become null and so compare as equal.
        entry.push_back(block.textFormat && !block.textFormat->isEmpty() ? block.textFormat->toJson() : Json());
        entry.push_back(block.table ? block.table->toJson() : Json());
        entry.push_back(block.isCompleted);
        entry.push_back(block.createdAt.microsecondsSinceEpoch());
        entry.push_back(jsonString(toCode(block.blockType)));
        entry.push_back(block.priority);
        entry.push_back(block.plannedDate ? Json::array({block.plannedDate->year(), block.plannedDate->month(),
                                                         block.plannedDate->day()})
                                          : Json());
        content.push_back(std::move(entry));
    }
    return writeJson(content);
}

} // namespace orvel
