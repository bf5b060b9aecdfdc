/*
 * An abstract contract for keeping drafts and revisions of a creator document and reading them
 * back. The session returned by bindCreatorEditor is the handle that verifySession, writeDraft,
 * acknowledgeSaved and checkpoint take, so binding comes before them. The calls that list or read
 * stored drafts and revisions go by idea id instead and need no session.
 */
#pragma once

#include "core/utils/json.h"
#include "domain/models/creator/creator_content_idea.h"
#include "domain/models/creator/creator_idea_task.h"
#include "domain/models/creator/recovery/document_draft_session.h"
#include "domain/models/creator/recovery/document_recovery_entries.h"

#include <QList>
#include <optional>
#include <vector>

namespace orvel {

// The recovery store as a creator document workspace and its recovery journal reach it.
class CreatorRecoveryStorePort {
public:
    // Virtual so that deleting an implementation through a pointer to this port runs its own
    // destructor.
    virtual ~CreatorRecoveryStorePort() = default;

    virtual qint64 restoreGeneration() const = 0;
    virtual DocumentDraftSession bindCreatorEditor(const DocumentRevisionSnapshot &loaded,
                                                   const std::optional<QString> &layoutJson,
                                                   const QList<CreatorIdeaTask> &tasks, qint64 generation,
                                                   const CreatorContentIdea &idea) = 0;
    virtual void verifySession(const DocumentDraftSession &session) = 0;
    // Nothing when the write is stale (a newer or already saved sequence is stored).
    virtual std::optional<DocumentDraftReceipt> writeDraft(const DocumentDraftSession &session, qint64 sequence,
                                                           const DocumentRevisionSnapshot &draft) = 0;
    // Needs the receipt of an earlier writeDraft, so a stale write, which returns none, leaves
    // nothing to pass here.
    virtual bool acknowledgeSaved(const DocumentDraftSession &session, const DocumentDraftReceipt &receipt,
                                  const DocumentRevisionSnapshot &saved) = 0;
    virtual QString checkpoint(const DocumentDraftSession &session, const DocumentRevisionSnapshot &snapshot) = 0;
    virtual std::vector<DocumentDraftSummary> recoverableDrafts(qint64 ideaId) = 0;
    virtual std::optional<DocumentRecoveryDraft> readDraft(qint64 ideaId, const QString &sessionId) = 0;
    // A call that gives only the idea id sets no row bound and asks for a page of 200.
    virtual std::vector<DocumentRevisionSummary> revisions(qint64 ideaId, std::optional<qint64> beforeRowid = std::nullopt,
                                                           qint64 pageSize = 200) = 0;
    virtual std::optional<DocumentRevisionSnapshot> readRevision(qint64 ideaId, const QString &revisionId) = 0;
};

} // namespace orvel
