/*
 * Stores collaborations and their statuses, taking the time from a clock passed in at
 * construction.
 */
#pragma once

#include "core/utils/clock.h"
#include "domain/repositories/creator_collaboration_repository.h"

namespace orvel {

class AppDatabase;
class SqlConnection;

// Collaborations and their statuses over SQLite. Every write runs under
// AppDatabase::exclusive, in one transaction where it has more than one statement.
class SqliteCreatorCollaborationRepository : public CreatorCollaborationRepository {
public:
    // Holds the database by reference, so it must outlive this object.
    explicit SqliteCreatorCollaborationRepository(AppDatabase &database, Clock clock = systemClock)
        : _database(database), _clock(std::move(clock))
    {
    }

    CreatorCollaborationWorkspace loadWorkspace() override;
    // No base means a new record. Otherwise base is the version the draft was made from, and a
    // stored title, status or details that differ from it make the save throw.
    CreatorCollaboration saveDraft(const CreatorCollaboration &collaboration,
                                   const std::optional<CreatorCustomFieldEdits> &customFields,
                                   const std::optional<CreatorCollaboration> &base,
                                   const QList<CreatorCollaborationLinkDelta> &linkChanges) override;
    void deleteCollaboration(qint64 collaborationId) override;
    CreatorCollaborationStatus createStatus(const CreatorCollaborationStatus &status) override;
    void updateStatus(const CreatorCollaborationStatus &status) override;
    // Needs each existing status id exactly once.
    void reorderStatuses(const std::vector<qint64> &orderedIds) override;
    // Collaborations with this status stay and lose only the status.
    void deleteStatus(qint64 statusId) override;

private:
    Instant _now() const { return _clock().toUtc(); }
    // Writes the collaboration row alone; the caller owns the transaction and adds custom fields
    // and links.
    CreatorCollaboration _saveDraftInTransaction(SqlConnection &transaction, const CreatorCollaboration &record,
                                                 const std::optional<CreatorCollaboration> &base) const;

    AppDatabase &_database;
    Clock _clock;
};

} // namespace orvel
