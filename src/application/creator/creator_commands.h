#pragma once

#include "application/common/command_result.h"
#include "application/common/usage_telemetry.h"
#include "application/creator/creator_command_invalidator.h"
#include "domain/repositories/creator_repository.h"

#include <QString>
#include <optional>
#include <set>
#include <vector>

namespace orvel {

// The one entry point through which the creator screens change ideas, document blocks,
// inventory, categories, platforms, links, platform goals and time entries. Each command
// checks its input without reading the database, runs one store operation, refreshes the
// creator views and reports "creator_used"; it never throws.
class CreatorCommands {
public:
    CreatorCommands(CreatorRepository &repository, CreatorCommandInvalidator &invalidator,
                    UsageTelemetryCallback usageTelemetry = {});

    // Ideas, blocks and time entries (creator_commands.cpp).
    CommandResult<CreatorContentIdea> createIdea(const CreatorContentIdea &idea,
                                                 const std::optional<CreatorCustomFieldEdits> &customFields = {});
    CommandResult<CreatorContentIdea> createIdeaWithDevice(const CreatorContentIdea &idea, qint64 deviceId,
                                                           const std::optional<CreatorCustomFieldEdits> &customFields = {});
    CommandResult<void> deleteIdea(qint64 ideaId);
    CommandResult<CreatorIdeaTask> createIdeaTask(const CreatorIdeaTask &block);
    CommandResult<void> updateIdeaTask(const CreatorIdeaTask &block);
    CommandResult<void> deleteIdeaTask(qint64 blockId, qint64 ideaId);
    // `previousIds` is the sibling order the screen showed, `orderedIds` the wanted one.
    CommandResult<void> reorderIdeaTasks(const std::vector<qint64> &previousIds, qint64 ideaId,
                                         const std::vector<qint64> &orderedIds, std::optional<qint64> parentId);
    CommandResult<void> deleteTimeEntry(qint64 entryId, qint64 ideaId);

    // The document workspace's save (creator_document_commands.cpp): the idea's whole document
    // as an outline with the rows the editor loaded; the stored blocks in outline order.
    CommandResult<QList<CreatorIdeaTask>> replaceIdeaDocument(qint64 ideaId,
                                                              const QList<CreatorIdeaDocumentBlock> &blocks,
                                                              const QList<CreatorIdeaTask> &expectedRows,
                                                              bool allowTableChanges = false);
    // replaceIdeaDocument in its two halves: the store's write, safe on any thread (the
    // workspace's autosave runs it on a worker), and the views' refresh with the usage report,
    // on the UI thread once the write succeeded.
    CommandResult<QList<CreatorIdeaTask>> storeIdeaDocument(qint64 ideaId, const QList<CreatorIdeaDocumentBlock> &blocks,
                                                            const QList<CreatorIdeaTask> &expectedRows,
                                                            bool allowTableChanges = false);
    void ideaDocumentStored(qint64 ideaId);

    // Inventory and categories (creator_inventory_commands.cpp).
    CommandResult<CreatorDevice> createDevice(const CreatorDevice &device,
                                              const std::optional<CreatorCustomFieldEdits> &customFields = {});
    CommandResult<CreatorDevice> saveDeviceMetadata(const std::optional<CreatorCustomFieldEdits> &customFields,
                                                    const CreatorDevice &edited, const CreatorDevice &loaded);
    CommandResult<void> deleteDevice(qint64 deviceId);
    CommandResult<CreatorDeviceCategory> createDeviceCategory(const CreatorDeviceCategory &category);
    CommandResult<void> renameDeviceCategory(const CreatorDeviceCategory &loaded, const QString &newName);
    CommandResult<void> reorderDeviceCategories(const std::vector<qint64> &orderedIds,
                                                const std::vector<qint64> &previousIds);
    CommandResult<void> deleteDeviceCategory(qint64 categoryId);

    // Platforms, links and platform goals (creator_platform_commands.cpp).
    CommandResult<CreatorPlatform> createPlatform(const CreatorPlatform &platform);
    CommandResult<void> updatePlatform(const CreatorPlatform &platform);
    CommandResult<void> deletePlatform(qint64 platformId);
    CommandResult<void> replaceDeviceIdeaLinks(qint64 deviceId, const std::set<qint64> &ideaIds);
    CommandResult<void> replacePlatformIdeaLinks(const std::set<qint64> &ideaIds, qint64 platformId);
    CommandResult<void> replacePlatformDeviceLinks(const std::set<qint64> &deviceIds, qint64 platformId);
    CommandResult<CreatorPlatformGoal> createPlatformGoal(const CreatorPlatformGoal &goal);
    CommandResult<void> updatePlatformGoal(const CreatorPlatformGoal &goal);
    CommandResult<void> deletePlatformGoal(qint64 goalId);
    CommandResult<void> adjustPlatformGoalManualProgress(qint64 delta, qint64 goalId);

    // What a screen refreshes through after a change made outside the commands (a recovery).
    CreatorCommandInvalidator &invalidator() const { return _invalidator; }

private:
    using Check = std::optional<ApplicationFailure>;

    // Runs the store operation; on success refreshes the creator views (with the detail of
    // `ideaId`) and reports "creator_used".
    template <class T, class Action>
    CommandResult<T> _run(Action &&action, const QString &failureCode, std::optional<qint64> ideaId = std::nullopt);
    template <class T>
    static CommandResult<T> _invalid(const ApplicationFailure &failure)
    {
        return CommandFailure<T>{failure};
    }
    void _reportUsage() const;

    static ApplicationFailure _validationFailure(const QString &code, const QString &message);
    // "<label> kimliği pozitif olmalıdır."
    static ApplicationFailure _invalidIdFailure(const QString &label);
    // "<label> adı boş olamaz." for a name that is blank after trimming.
    static Check _validateName(const QString &name, const QString &label);
    static bool _optionalIdIsValid(const std::optional<qint64> &id) { return !id || *id >= 1; }
    // The local calendar day of the date, at midnight.
    static std::optional<Instant> _dateOnly(const std::optional<Instant> &date);
    static CreatorDevice _normalizedDevice(const CreatorDevice &device);
    static CreatorPlatform _normalizedPlatform(const CreatorPlatform &platform);
    static CreatorIdeaTask _normalizedIdeaTask(const CreatorIdeaTask &block);
    static Check _validateIdeaTask(const CreatorIdeaTask &block);
    static Check _validateDocument(const QList<CreatorIdeaDocumentBlock> &blocks);
    static Check _validatePlatform(const CreatorPlatform &platform, bool idRequired);
    static Check _validateGoal(const CreatorPlatformGoal &goal, bool idRequired);
    static Check _validateLinkIds(const std::set<qint64> &linkedIds, const QString &linkedLabel, qint64 ownerId,
                                  const QString &ownerLabel);

    CreatorRepository &_repository;
    CreatorCommandInvalidator &_invalidator;
    UsageTelemetryCallback _usageTelemetry;
};

} // namespace orvel
