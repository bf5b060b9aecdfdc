/*
 * Collects link additions and removals per kind and lays them over a stored selection. apply folds
 * each new pair of lists into the kind's earlier delta, where the latest choice for an id wins.
 * overlay applies that delta to the stored ids and leaves the draft as it is.
 */
#include "domain/models/creator/collaborations/creator_collaboration_link_draft.h"

#include "core/errors/errors.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// `base` without the ids in `without`, then the ids of `then` it does not hold yet.
QStringList mergeIds(const QStringList &base, const QStringList &without, const QStringList &then)
{
    QStringList result;
    for (const QString &id : base)
        if (!without.contains(id) && !result.contains(id))
            result.append(id);
    for (const QString &id : then)
        if (!result.contains(id))
            result.append(id);
    return result;
}

} // namespace

bool creatorLinkIdsOverlap(const QStringList &added, const QStringList &removed)
{
    for (const QString &id : added)
        if (removed.contains(id))
            return true;
    return false;
}

void CreatorCollaborationLinkDraft::apply(const QStringList &addedSyncIds, CreatorCollaborationLinkKind kind,
                                          const QStringList &removedSyncIds)
{
    // The merge below relies on disjoint lists: an id in both would end up in the added and the
    // removed set at once.
    if (creatorLinkIdsOverlap(addedSyncIds, removedSyncIds))
        throw ArgumentError(u"Aynı bağlantı hem eklenip hem kaldırılamaz."_s);
    if (addedSyncIds.isEmpty() && removedSyncIds.isEmpty())
        return;
    const CreatorCollaborationLinkDelta *earlier = find(kind);
    // Each list drops the ids the other one just gained. With [a, b] added earlier, adding c and
    // removing b gives added [a, c] and removed [b].
    const CreatorCollaborationLinkDelta next{
        .kind = kind,
        .addedSyncIds = mergeIds(earlier ? earlier->addedSyncIds : QStringList(), removedSyncIds, addedSyncIds),
        .removedSyncIds = mergeIds(earlier ? earlier->removedSyncIds : QStringList(), addedSyncIds, removedSyncIds),
    };
    // earlier points into _changes, so its offset is the index of the delta to replace. Replacing
    // in place keeps the order in which kinds were first changed.
    if (earlier)
        _changes[earlier - _changes.constData()] = next;
    else
        _changes.append(next);
}

CreatorCollaborationLinkSelection CreatorCollaborationLinkDraft::overlay(
    CreatorCollaborationLinkKind kind, const CreatorCollaborationLinkSelection &stored) const
{
    const CreatorCollaborationLinkDelta *delta = find(kind);
    if (!delta)
        return stored;
    return {.options = stored.options,
            .selectedSyncIds = mergeIds(stored.selectedSyncIds, delta->removedSyncIds, delta->addedSyncIds)};
}

const CreatorCollaborationLinkDelta *CreatorCollaborationLinkDraft::find(CreatorCollaborationLinkKind kind) const
{
    for (const CreatorCollaborationLinkDelta &delta : _changes)
        if (delta.kind == kind)
            return &delta;
    return nullptr;
}

} // namespace orvel
