/*
 * Builds one list from drafts and revisions, and turns a chosen entry back into a snapshot by
 * stripping the key prefix the list put on its id. An entry whose prefix and isDraft disagree
 * never reaches the store.
 */
#include "features/shared/recovery/creator_recovery_history.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

const QString kDraftKeyPrefix = u"draft:"_s;
const QString kRevisionKeyPrefix = u"revision:"_s;
constexpr qint64 kRevisionPage = 200;

} // namespace

QList<CreatorRecoveryItem> creatorRecoveryHistory(CreatorRecoveryStorePort &store, qint64 ideaId)
{
    QList<CreatorRecoveryItem> entries;
    for (const DocumentDraftSummary &draft : store.recoverableDrafts(ideaId))
        entries.push_back({kDraftKeyPrefix + draft.sessionId, draft.updatedAt, true, draft.draftSequence});
    std::vector<DocumentRevisionSummary> revisions;
    // The first request has no cursor; each later one passes the rowid of the last revision
    // received. A page shorter than 200 ends the loop, so 400 revisions take three requests, and
    // back() is not called on the empty third page.
    for (std::optional<qint64> before;;) {
        const std::vector<DocumentRevisionSummary> page = store.revisions(ideaId, before, kRevisionPage);
        revisions.insert(revisions.end(), page.begin(), page.end());
        if (qint64(page.size()) < kRevisionPage)
            break;
        before = page.back().rowid;
    }
    // Numbering needs the full count, so it waits for the last page: of 5 revisions the first gets
    // 5 and the last gets 1.
    for (qsizetype i = 0; i < qsizetype(revisions.size()); ++i)
        entries.push_back({kRevisionKeyPrefix + revisions[i].id, revisions[i].createdAt, false,
                           qint64(revisions.size()) - i});
    return entries;
}

std::optional<DocumentRevisionSnapshot> creatorRecoveryEntrySnapshot(CreatorRecoveryStorePort &store, qint64 ideaId,
                                                                     const CreatorRecoveryItem &item)
{
    if (item.isDraft && item.id.startsWith(kDraftKeyPrefix)) {
        const std::optional<DocumentRecoveryDraft> draft = store.readDraft(ideaId, item.id.mid(kDraftKeyPrefix.size()));
        return draft ? std::optional(draft->snapshot) : std::nullopt;
    }
    if (!item.isDraft && item.id.startsWith(kRevisionKeyPrefix))
        return store.readRevision(ideaId, item.id.mid(kRevisionKeyPrefix.size()));
    return std::nullopt;
}

} // namespace orvel
