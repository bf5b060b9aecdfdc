#pragma once

#include "domain/repositories/creator_production_stage_repository.h"
#include "domain/repositories/creator_repository.h"

#include <gmock/gmock.h>

namespace orvel::testing {

// A creator store whose every operation a test expects or forbids (StrictMock).
class MockCreatorRepository : public CreatorRepository {
public:
    using Edits = std::optional<CreatorCustomFieldEdits>;
    using Ids = std::vector<qint64>;
    using IdSet = std::set<qint64>;

    // Without an action, gmock returns a default-constructed value where the result type has one.
    // For other result types the test must supply an action with its expectation.
    MOCK_METHOD(CreatorWorkspace, loadWorkspace, (const CreatorWorkspaceRequest &), (override));
    MOCK_METHOD(CreatorIdeaDetail, loadIdeaDetail, (qint64), (override));
    MOCK_METHOD(CreatorInventory, loadInventory, (), (override));
    MOCK_METHOD(CreatorArchivedIdeaPage, listArchivedIdeas, (qint64, qint64), (override));
    MOCK_METHOD(std::vector<CreatorContentIdea>, searchIdeas, (const QString &, qint64), (override));
    MOCK_METHOD(std::vector<CreatorPlatform>, listPlatforms, (), (override));
    MOCK_METHOD(std::vector<CreatorPlatformGoal>, listPlatformGoals, (), (override));
    MOCK_METHOD(std::vector<CreatorPlatformGoalProgress>, listPlatformGoalProgress, (const Instant &), (override));
    MOCK_METHOD(std::vector<CreatorTimeEntry>, listTimeEntriesForIdea, (qint64, qint64), (override));
    MOCK_METHOD(CreatorIdeaTimerSnapshot, loadIdeaTimerSnapshot, (qint64), (override));
    // Custom field edits travel beside the idea as an optional, so a matcher can tell "no edits
    // given" (nullopt) from an edits object that is present.
    MOCK_METHOD(CreatorContentIdea, createIdea, (const CreatorContentIdea &, const Edits &), (override));
    MOCK_METHOD(CreatorContentIdea, createIdeaWithDevice, (const CreatorContentIdea &, const Edits &, qint64),
                (override));
    // A void operation needs no action to succeed; to play a failing store, give it one that
    // throws.
    MOCK_METHOD(void, deleteIdea, (qint64), (override));
    MOCK_METHOD(CreatorIdeaTask, createIdeaTask, (const CreatorIdeaTask &), (override));
    MOCK_METHOD(void, updateIdeaTask, (const CreatorIdeaTask &), (override));
    MOCK_METHOD(void, deleteIdeaTask, (qint64, qint64), (override));
    // Both lists have the same type, and matchers go by position, so swapping them still compiles.
    // Give the two lists different values in a test that has to tell them apart.
    MOCK_METHOD(void, reorderIdeaTasks, (const Ids &, qint64, const Ids &, std::optional<qint64>), (override));
    MOCK_METHOD(void, deleteTimeEntry, (qint64, qint64), (override));
    // The bool comes between the blocks and the tasks. Matching it by value separates saves that
    // differ in nothing else.
    MOCK_METHOD(QList<CreatorIdeaTask>, replaceIdeaDocument,
                (qint64, const QList<CreatorIdeaDocumentBlock> &, bool, const QList<CreatorIdeaTask> &), (override));
    MOCK_METHOD(CreatorDevice, createDevice, (const CreatorDevice &, const Edits &), (override));
    // The edits come first here but last in createDevice. The two devices after them share a type,
    // so their order is not checked by the compiler.
    MOCK_METHOD(CreatorDevice, saveDeviceMetadata, (const Edits &, const CreatorDevice &, const CreatorDevice &),
                (override));
    MOCK_METHOD(void, deleteDevice, (qint64), (override));
    MOCK_METHOD(CreatorDeviceCategory, createDeviceCategory, (const CreatorDeviceCategory &), (override));
    MOCK_METHOD(void, renameDeviceCategory, (const CreatorDeviceCategory &, const QString &), (override));
    MOCK_METHOD(void, deleteDeviceCategory, (qint64), (override));
    MOCK_METHOD(void, reorderDeviceCategories, (const Ids &, const Ids &), (override));
    MOCK_METHOD(CreatorPlatform, createPlatform, (const CreatorPlatform &), (override));
    MOCK_METHOD(void, updatePlatform, (const CreatorPlatform &), (override));
    MOCK_METHOD(void, deletePlatform, (qint64), (override));
    MOCK_METHOD(void, replacePlatformIdeaLinks, (qint64, const IdSet &), (override));
    // The id set comes before the single id, the reverse of the neighbouring link methods. Being a
    // std::set, it compares equal whatever order the ids were inserted in, and repeated ids
    // collapse into one.
    MOCK_METHOD(void, replacePlatformDeviceLinks, (const IdSet &, qint64), (override));
    MOCK_METHOD(void, replaceDeviceIdeaLinks, (qint64, const IdSet &), (override));
    MOCK_METHOD(CreatorPlatformGoal, createPlatformGoal, (const CreatorPlatformGoal &), (override));
    MOCK_METHOD(void, updatePlatformGoal, (const CreatorPlatformGoal &), (override));
    MOCK_METHOD(void, deletePlatformGoal, (qint64), (override));
    MOCK_METHOD(void, adjustPlatformGoalManualProgress, (qint64, qint64), (override));
};

// Kept apart from the larger mock because it implements a different interface; commands that take
// this store need no expectations for the other one.
class MockCreatorProductionStageRepository : public CreatorProductionStageRepository {
public:
    MOCK_METHOD(std::vector<CreatorProductionStage>, loadStages, (), (override));
    MOCK_METHOD(std::optional<CreatorContentIdea>, loadIdeaMetadata, (qint64), (override));
    // Edits come first, then the edited idea, then the opened one. The last two share a type, so
    // an action that mixes them up still compiles.
    MOCK_METHOD(CreatorContentIdea, saveIdeaMetadata,
                (const std::optional<CreatorCustomFieldEdits> &, const CreatorContentIdea &, const CreatorContentIdea &),
                (override));
};

} // namespace orvel::testing
