/*
 * Guards the link pickers' read behind the creator switch, which is asked again on each load.
 */
#include "application/creator/creator_collaboration_link_queries.h"

#include "core/errors/errors.h"

using namespace Qt::StringLiterals;

namespace orvel {

CreatorCollaborationLinkSelection CreatorCollaborationLinkQueries::loadSelection(
    const std::optional<QString> &collaborationSyncId, CreatorCollaborationLinkKind kind) const
{
    // An empty switch callback counts as off, and the refusal is thrown, so callers must handle
    // it.
    if (!_isCreatorEnabled || !_isCreatorEnabled())
        throw StateError(u"Orvel Creator etkin değil."_s);
    return _links.loadSelection(collaborationSyncId, kind);
}

} // namespace orvel
