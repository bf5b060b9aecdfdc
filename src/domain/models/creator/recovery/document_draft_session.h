#pragma once

#include "domain/document/document_revision_snapshot.h"
#include "domain/models/creator/recovery/document_recovery_owner.h"

#include <QString>

namespace orvel {

// One bound editing session of a creator document: valid while the restore generation it
// was loaded under and its owner stay the same. Callers hold it and hand it back.
class DocumentDraftSession {
public:
    DocumentDraftSession(QString sessionId, qint64 ideaId, qint64 recoveryGeneration,
                         DocumentRevisionSnapshot base, DocumentRecoveryOwner owner)
        : _sessionId(std::move(sessionId)), _ideaId(ideaId), _recoveryGeneration(recoveryGeneration),
          _base(std::move(base)), _owner(std::move(owner))
    {
    }

    const QString &sessionId() const { return _sessionId; }
    qint64 ideaId() const { return _ideaId; }
    qint64 recoveryGeneration() const { return _recoveryGeneration; }
    const DocumentRevisionSnapshot &base() const { return _base; }
    const DocumentRecoveryOwner &owner() const { return _owner; }

private:
    QString _sessionId;
    qint64 _ideaId;
    qint64 _recoveryGeneration;
    DocumentRevisionSnapshot _base;
    DocumentRecoveryOwner _owner;
};

// Confirms one written draft of a session.
struct DocumentDraftReceipt {
    QString sessionId;
    qint64 draftSequence = 0;
    DocumentRevisionSnapshot snapshot;
};

} // namespace orvel
