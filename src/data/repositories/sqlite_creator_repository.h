#pragma once

#include "core/utils/clock.h"
#include "domain/repositories/creator_repository.h"

#include <QDate>
#include <QString>
#include <optional>
#include <set>
#include <vector>

namespace orvel {

class AppDatabase;
class SqlConnection;

// The creator workspace over its tables. Reads run on the read connection, one read action
// per operation; every write runs under AppDatabase::exclusive, in one transaction where
// it has more than one statement, so a failed write leaves nothing behind.
class SqliteCreatorRepository : public CreatorRepository {
public:
    // The clock gives the local time of progress adjustments and goal updates.
    explicit SqliteCreatorRepository(AppDatabase &database, Clock clock = systemClock);

    // Queries (sqlite_creator_workspace_queries.cpp).
    CreatorWorkspace loadWorkspace(const CreatorWorkspaceRequest &request) override;
    CreatorIdeaDetail loadIdeaDetail(qint64 ideaId) override;
    CreatorInventory loadInventory() override;
    CreatorArchivedIdeaPage listArchivedIdeas(qint64 limit, qint64 offset = 0) override;
    std::vector<CreatorContentIdea> searchIdeas(const QString &query, qint64 limit = 100) override;
    std::vector<CreatorPlatform> listPlatforms() override;
    std::vector<CreatorPlatformGoal> listPlatformGoals() override;
    std::vector<CreatorPlatformGoalProgress> listPlatformGoalProgress(const Instant &now) override;
    std::vector<CreatorTimeEntry> listTimeEntriesForIdea(qint64 ideaId, qint64 limit) override;
    CreatorIdeaTimerSnapshot loadIdeaTimerSnapshot(qint64 ideaId) override;

    // Ideas, blocks and time entries (sqlite_creator_idea_writes.cpp).
    CreatorContentIdea createIdea(const CreatorContentIdea &idea,
                                  const std::optional<CreatorCustomFieldEdits> &customFields) override;
    CreatorContentIdea createIdeaWithDevice(const CreatorContentIdea &idea,
                                            const std::optional<CreatorCustomFieldEdits> &customFields,
                                            qint64 deviceId) override;
    void deleteIdea(qint64 ideaId) override;
    CreatorIdeaTask createIdeaTask(const CreatorIdeaTask &block) override;
    void updateIdeaTask(const CreatorIdeaTask &block) override;
    void deleteIdeaTask(qint64 blockId, qint64 ideaId) override;
    void reorderIdeaTasks(const std::vector<qint64> &previousIds, qint64 ideaId, const std::vector<qint64> &orderedIds,
                          std::optional<qint64> parentId) override;
    void deleteTimeEntry(qint64 entryId, qint64 ideaId) override;

    // Document replacement (sqlite_creator_document_replacement.cpp).
    QList<CreatorIdeaTask> replaceIdeaDocument(qint64 ideaId, const QList<CreatorIdeaDocumentBlock> &blocks,
                                               bool allowTableChanges,
                                               const QList<CreatorIdeaTask> &expectedRows) override;
    // The same inside the caller's transaction, which commits or rolls back.
    static QList<CreatorIdeaTask> replaceIdeaDocumentInTransaction(SqlConnection &transaction, qint64 ideaId,
                                                                   const QList<CreatorIdeaDocumentBlock> &blocks,
                                                                   bool allowTableChanges,
                                                                   const QList<CreatorIdeaTask> &expectedRows);

    // Inventory and categories (sqlite_creator_inventory_writes.cpp).
    CreatorDevice createDevice(const CreatorDevice &device,
                               const std::optional<CreatorCustomFieldEdits> &customFields) override;
    CreatorDevice saveDeviceMetadata(const std::optional<CreatorCustomFieldEdits> &customFields,
                                     const CreatorDevice &updated, const CreatorDevice &loaded) override;
    void deleteDevice(qint64 deviceId) override;
    CreatorDeviceCategory createDeviceCategory(const CreatorDeviceCategory &category) override;
    void renameDeviceCategory(const CreatorDeviceCategory &category, const QString &newName) override;
    void deleteDeviceCategory(qint64 categoryId) override;
    void reorderDeviceCategories(const std::vector<qint64> &orderedIds, const std::vector<qint64> &previousIds) override;

    // Platforms and links (sqlite_creator_platform_writes.cpp).
    CreatorPlatform createPlatform(const CreatorPlatform &platform) override;
    void updatePlatform(const CreatorPlatform &platform) override;
    void deletePlatform(qint64 platformId) override;
    void replacePlatformIdeaLinks(qint64 platformId, const std::set<qint64> &ideaIds) override;
    void replacePlatformDeviceLinks(const std::set<qint64> &deviceIds, qint64 platformId) override;
    void replaceDeviceIdeaLinks(qint64 deviceId, const std::set<qint64> &ideaIds) override;

    // Platform goals (sqlite_creator_goal_writes.cpp).
    CreatorPlatformGoal createPlatformGoal(const CreatorPlatformGoal &goal) override;
    void updatePlatformGoal(const CreatorPlatformGoal &goal) override;
    void deletePlatformGoal(qint64 goalId) override;
    void adjustPlatformGoalManualProgress(qint64 delta, qint64 goalId) override;

private:
    Instant _now() const { return _clock().toLocal(); }

    static qint64 _insertIdea(SqlConnection &transaction, const CreatorContentIdea &idea);
    static void _validateIdeaTaskParent(SqlConnection &transaction, qint64 ideaId, std::optional<qint64> parentId,
                                        std::optional<qint64> movedBlockId);
    static double _nextIdeaTaskSortOrder(SqlConnection &transaction, qint64 ideaId, std::optional<qint64> parentId);

    // Makes the links of `ownerId` in `table` exactly `wantedIds`; the table and columns
    // are the store's own literals.
    static void _replaceLinksInTransaction(SqlConnection &transaction, const QString &ownerColumn, qint64 ownerId,
                                           const QString &linkedColumn, const std::set<qint64> &wantedIds,
                                           const QString &table);
    // An idea linked to a device is also linked to the device's platforms.
    static void _linkIdeaToPlatformsForDevice(SqlConnection &transaction, qint64 deviceId, qint64 ideaId);
    // A device linked to a platform brings its ideas to the platform.
    static void _linkDeviceIdeasToPlatform(SqlConnection &transaction, qint64 deviceId, qint64 platformId);
    static void _clearWeeklyScopeTotals(SqlConnection &transaction);

    static void _validatePlatformGoal(SqlConnection &executor, const CreatorPlatformGoal &goal);
    // Appends the change as events of at most the count bound each.
    static void _insertPlatformGoalProgressEvent(SqlConnection &transaction, const Instant &createdAt, qint64 delta,
                                                 qint64 goalId, const QDate &periodStart);
    CreatorPlatformGoal _normalizeGoalManualProgress(const CreatorPlatformGoal &goal) const;

    AppDatabase &_database;
    Clock _clock;
};

} // namespace orvel
