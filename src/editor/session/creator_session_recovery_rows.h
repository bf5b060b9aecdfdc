#pragma once

#include "domain/models/creator/creator_idea_task.h"
#include "editor/controller/editor_row.h"
#include "editor/tables/editor_pending_table_draft_store.h"

#include <QList>
#include <QString>
#include <map>
#include <optional>
#include <set>
#include <tuple>

namespace orvel {

// What the session last saw of a stored task; kept after the task has left the column, so
// that a recovery copy can still name it.
struct CreatorRecoveryTaskIdentity {
    qint64 id = 0;
    std::optional<QString> syncId{};
    qint64 ideaId = 0;
    Instant createdAt{};
};

// (task id, createdAt in microseconds since the epoch, idea id).
using CreatorRecoveryIdentityKey = std::tuple<qint64, qint64, qint64>;

// The identities a session remembers of the stored tasks it has seen.
struct CreatorRecoveryIdentities {
    std::optional<qint64> ownerIdeaId{};
    std::map<CreatorRecoveryIdentityKey, CreatorRecoveryTaskIdentity> known{};
    // Keys seen with two sync ids: a recovery cannot tell which task they name.
    std::set<CreatorRecoveryIdentityKey> ambiguous{};

    // Remembers every task with an id of the owner idea (the first such task's idea when
    // none is known yet).
    void remember(const QList<CreatorIdeaTask> &tasks);
    void clear();
};

// The column's rows with every retained table draft laid over them: a draft's row that is
// gone comes back with its missing ancestors between the surviving neighbours it had. A lone
// blank placeholder counts as no rows. StateError with the Turkish reason when a draft cannot
// be placed safely.
EditorRowList creatorRecoveryRows(const EditorRowList &rows, const QList<EditorPendingTableDraftHandle> &drafts);

// `persisted` extended so that every recovery row with a stored id has a persisted task, with
// placeholders made from the remembered identities for tasks that have gone meanwhile.
QList<CreatorIdeaTask> creatorRecoveryPersistedTasks(const EditorRowList &recoveryRows,
                                                     const QList<EditorPendingTableDraftHandle> &drafts,
                                                     const QList<CreatorIdeaTask> &persisted,
                                                     const CreatorRecoveryIdentities &identities);

} // namespace orvel
