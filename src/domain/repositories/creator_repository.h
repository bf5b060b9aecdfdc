#pragma once

#include "core/utils/instant.h"
#include "domain/models/creator/creator_archived_idea_page.h"
#include "domain/models/creator/creator_content_idea.h"
#include "domain/models/creator/creator_device.h"
#include "domain/models/creator/creator_device_category.h"
#include "domain/models/creator/creator_idea_detail.h"
#include "domain/models/creator/creator_idea_document_block.h"
#include "domain/models/creator/creator_idea_task.h"
#include "domain/models/creator/creator_idea_timer_snapshot.h"
#include "domain/models/creator/creator_inventory.h"
#include "domain/models/creator/creator_platform.h"
#include "domain/models/creator/creator_platform_goal.h"
#include "domain/models/creator/creator_platform_goal_progress.h"
#include "domain/models/creator/creator_time_entry.h"
#include "domain/models/creator/creator_workspace.h"
#include "domain/models/creator/custom_fields/creator_custom_field_edits.h"

#include <QList>
#include <QString>
#include <optional>
#include <set>
#include <vector>

namespace orvel {

// What a workspace load reads: blocks and today's entries on request, and either the
// newest `activeIdeaLimit` active ideas, the active ideas among `ideaIds`, or all of them.
struct CreatorWorkspaceRequest {
    bool includeTasks = false;
    bool includeTodayEntries = false;
    std::optional<qint64> activeIdeaLimit{};
    std::optional<std::set<qint64>> ideaIds{};
};

// The creator workspace: ideas and their document blocks, inventory, platforms, links,
// platform goals and creator time entries.
class CreatorRepository {
public:
    virtual ~CreatorRepository() = default;

    virtual CreatorWorkspace loadWorkspace(const CreatorWorkspaceRequest &request) = 0;
    virtual CreatorIdeaDetail loadIdeaDetail(qint64 ideaId) = 0;
    virtual CreatorInventory loadInventory() = 0;
    virtual CreatorArchivedIdeaPage listArchivedIdeas(qint64 limit, qint64 offset = 0) = 0;
    virtual std::vector<CreatorContentIdea> searchIdeas(const QString &query, qint64 limit = 100) = 0;
    virtual std::vector<CreatorPlatform> listPlatforms() = 0;
    virtual std::vector<CreatorPlatformGoal> listPlatformGoals() = 0;
    // Every goal in the period that the local time `now` lies in.
    virtual std::vector<CreatorPlatformGoalProgress> listPlatformGoalProgress(const Instant &now) = 0;
    virtual std::vector<CreatorTimeEntry> listTimeEntriesForIdea(qint64 ideaId, qint64 limit) = 0;
    virtual CreatorIdeaTimerSnapshot loadIdeaTimerSnapshot(qint64 ideaId) = 0;

    virtual CreatorContentIdea createIdea(const CreatorContentIdea &idea,
                                          const std::optional<CreatorCustomFieldEdits> &customFields) = 0;
    virtual CreatorContentIdea createIdeaWithDevice(const CreatorContentIdea &idea,
                                                    const std::optional<CreatorCustomFieldEdits> &customFields,
                                                    qint64 deviceId) = 0;
    // Archives the idea; its blocks, links and time entries stay.
    virtual void deleteIdea(qint64 ideaId) = 0;
    virtual CreatorIdeaTask createIdeaTask(const CreatorIdeaTask &block) = 0;
    virtual void updateIdeaTask(const CreatorIdeaTask &block) = 0;
    virtual void deleteIdeaTask(qint64 blockId, qint64 ideaId) = 0;
    // `previousIds` is the sibling order the user saw, `orderedIds` the wanted one.
    virtual void reorderIdeaTasks(const std::vector<qint64> &previousIds, qint64 ideaId,
                                  const std::vector<qint64> &orderedIds, std::optional<qint64> parentId) = 0;
    virtual void deleteTimeEntry(qint64 entryId, qint64 ideaId) = 0;
    // Makes the idea's stored blocks equal to the outline in one write, refused whole when
    // the stored rows are no longer `expectedRows`; the stored blocks in outline order.
    virtual QList<CreatorIdeaTask> replaceIdeaDocument(qint64 ideaId, const QList<CreatorIdeaDocumentBlock> &blocks,
                                                       bool allowTableChanges,
                                                       const QList<CreatorIdeaTask> &expectedRows) = 0;

    virtual CreatorDevice createDevice(const CreatorDevice &device,
                                       const std::optional<CreatorCustomFieldEdits> &customFields) = 0;
    // Writes the fields the user changed against `loaded`, merged with changes made elsewhere.
    virtual CreatorDevice saveDeviceMetadata(const std::optional<CreatorCustomFieldEdits> &customFields,
                                             const CreatorDevice &updated, const CreatorDevice &loaded) = 0;
    virtual void deleteDevice(qint64 deviceId) = 0;
    virtual CreatorDeviceCategory createDeviceCategory(const CreatorDeviceCategory &category) = 0;
    virtual void renameDeviceCategory(const CreatorDeviceCategory &category, const QString &newName) = 0;
    virtual void deleteDeviceCategory(qint64 categoryId) = 0;
    virtual void reorderDeviceCategories(const std::vector<qint64> &orderedIds,
                                         const std::vector<qint64> &previousIds) = 0;

    virtual CreatorPlatform createPlatform(const CreatorPlatform &platform) = 0;
    virtual void updatePlatform(const CreatorPlatform &platform) = 0;
    virtual void deletePlatform(qint64 platformId) = 0;
    // Each replaces the owner's whole set of links.
    virtual void replacePlatformIdeaLinks(qint64 platformId, const std::set<qint64> &ideaIds) = 0;
    virtual void replacePlatformDeviceLinks(const std::set<qint64> &deviceIds, qint64 platformId) = 0;
    virtual void replaceDeviceIdeaLinks(qint64 deviceId, const std::set<qint64> &ideaIds) = 0;

    virtual CreatorPlatformGoal createPlatformGoal(const CreatorPlatformGoal &goal) = 0;
    virtual void updatePlatformGoal(const CreatorPlatformGoal &goal) = 0;
    virtual void deletePlatformGoal(qint64 goalId) = 0;
    virtual void adjustPlatformGoalManualProgress(qint64 delta, qint64 goalId) = 0;
};

} // namespace orvel
