#pragma once

#include "core/utils/json.h"
#include "domain/document/document_revision_snapshot.h"
#include "domain/models/creator/creator_content_idea.h"
#include "domain/models/creator/creator_idea_task.h"
#include "domain/models/creator/recovery/document_draft_session.h"
#include "domain/models/creator/recovery/document_recovery_entries.h"

#include <QList>
#include <optional>

namespace orvel {

// The stored state of a session's document a restore starts from.
struct CreatorDocumentRecoveryTarget {
    QList<CreatorIdeaTask> tasks;
    std::optional<Json> layout; // with its stored text under "_wire"
    DocumentRevisionSnapshot snapshot;
};

// A document as read back after a restore or a copy wrote it.
struct CreatorDocumentRecoveryResult {
    CreatorContentIdea idea;
    QList<CreatorIdeaTask> tasks;
    std::optional<Json> layout;
};

// Restore and copy of a creator document from its history.
class CreatorDocumentRecoveryPort {
public:
    virtual ~CreatorDocumentRecoveryPort() = default;

    virtual CreatorDocumentRecoveryTarget readTarget(const DocumentDraftSession &session) = 0;
    virtual CreatorDocumentRecoveryResult restore(const std::optional<Json> &targetLayout,
                                                  const QList<CreatorIdeaTask> &targetTasks,
                                                  const DocumentRevisionSnapshot &previewed,
                                                  const DocumentRevisionSnapshot &targetSnapshot,
                                                  const DocumentDraftSession &session,
                                                  const DocumentRecoveryReference &reference) = 0;
    virtual CreatorDocumentRecoveryResult createCopy(const DocumentRevisionSnapshot &previewed,
                                                     const DocumentDraftSession &session,
                                                     const DocumentRecoveryReference &reference) = 0;
};

} // namespace orvel
