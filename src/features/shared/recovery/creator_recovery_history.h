#pragma once

#include "domain/repositories/creator_recovery_store_port.h"
#include "features/shared/recovery/creator_document_recovery_dialog.h"

namespace orvel {

// The recovery entries of one content idea as the recovery dialog lists them: its local
// drafts newest first ("draft:" + session id, with the draft sequence), then every stored
// revision newest first ("revision:" + id, numbered from the oldest), read from the store a
// page of 200 at a time.
QList<CreatorRecoveryItem> creatorRecoveryHistory(CreatorRecoveryStorePort &store, qint64 ideaId);

// The snapshot of one of those entries; nothing when it is gone or is no entry of the idea.
std::optional<DocumentRevisionSnapshot> creatorRecoveryEntrySnapshot(CreatorRecoveryStorePort &store, qint64 ideaId,
                                                                     const CreatorRecoveryItem &item);

} // namespace orvel
