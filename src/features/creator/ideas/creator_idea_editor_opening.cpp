/*
 * Opens the idea editor and turns the draft it hands back into a create or metadata command.
 * openCreatorIdeaEditor requests the production stages; its callback then loads the custom field
 * form, builds the save function and shows the dialog. The save function picks one of three
 * commands by the idea and device it captured. A failed command result becomes a thrown
 * StateError, which is how the dialog learns that it must stay open.
 */
#include "features/creator/ideas/creator_idea_editor_opening.h"

#include "application/creator/creator_commands.h"
#include "application/creator/creator_production_stage_commands.h"
#include "core/errors/errors.h"
#include "providers/command_providers.h"
#include "providers/container/provider_container.h"
#include "providers/creator/creator_read_model_providers.h"
#include "providers/creator/creator_store_port_providers.h"
#include "features/creator/creator_custom_field_form.h"
#include "features/creator/ideas/creator_idea_editor_dialog.h"
#include "features/shared/provider_request.h"

#include <QPointer>
#include <QWidget>

namespace orvel {
namespace {

// A failed command as the idea editor shows it: a state error with its message.
template <class Result>
void throwOnFailure(const Result &result)
{
    // Commands report failure as a value, but CreatorIdeaSave can report it only by throwing. A
    // result not passed through here would let the dialog close as if the draft were stored.
    if (const auto failure = result.failure())
        throw StateError(failure->message);
}

CreatorContentIdea editedIdea(const CreatorContentIdea &opened, const CreatorIdeaDraft &draft)
{
    // The draft holds only what the editor can change, so identity, critical flag, text and
    // creation time come from the opened idea. The stage name stays empty because the draft knows
    // the stage by sync id alone, and the opened idea's name may belong to another stage.
    return CreatorContentIdea({.id = opened.id(),
                               .syncId = opened.syncId(),
                               .title = draft.title,
                               .status = draft.status,
                               .plannedDate = draft.plannedDate,
                               .isCritical = opened.isCritical(),
                               .markdownBody = opened.markdownBody(),
                               .productionStageSyncId = draft.productionStageSyncId,
                               .productionStageName = std::nullopt,
                               .createdAt = opened.createdAt()});
}

} // namespace

// The creation time is taken when this is called, so for the editor it is the moment of saving,
// not of opening.
CreatorContentIdea newCreatorIdea(const QString &title, CreatorContentStatus status, std::optional<Instant> plannedDate,
                                  std::optional<QString> stageSyncId)
{
    return CreatorContentIdea({.title = title,
                               .status = status,
                               .plannedDate = plannedDate,
                               .isCritical = false,
                               .markdownBody = {},
                               .productionStageSyncId = std::move(stageSyncId),
                               .createdAt = Instant::now()});
}

void openCreatorIdeaEditor(QWidget *context, const ProviderContainer &container,
                           const std::optional<CreatorContentIdea> &initial, const std::optional<CreatorDevice> &device,
                           std::function<void()> saved)
{
    // The stages may arrive after the page is gone. The QPointer then reads as null and the
    // callback stops, where a raw pointer would dangle. The container is captured by reference and
    // must outlive the request.
    const QPointer<QWidget> from(context);
    requestProviderValue(
        container, creatorProductionStagesProvider,
        [from, &container, initial, device, saved = std::move(saved)](const AsyncValue<std::vector<CreatorProductionStage>> &stages) {
            if (!from)
                return;
            // Stages that cannot be read leave only the statuses to choose from.
            std::vector<CreatorProductionStage> offered = stages.hasValue() ? stages.value() : std::vector<CreatorProductionStage>();
            const std::optional<CreatorCustomFieldSnapshot> form =
                loadCreatorCustomFieldForm(from, *container.read(creatorCustomFieldStoreProvider), CreatorCustomFieldScope::idea,
                                           initial ? initial->id() : std::nullopt);
            if (!form)
                return;
            // The save function holds the commands, idea and device by value, because it runs long
            // after this callback has returned.
            const auto commands = container.read(creatorCommandsProvider);
            const auto metadata = container.read(creatorProductionStageCommandsProvider);
            CreatorIdeaSave save = [commands, metadata, initial, device](const CreatorIdeaDraft &draft) {
                // An existing idea wins over a device: with both given, only the metadata is saved
                // and no link is made. The opened idea goes along unchanged beside the edited
                // copy.
                if (initial)
                    return throwOnFailure(metadata->saveIdeaMetadata(editedIdea(*initial, draft), *initial, draft.customFields));
                const CreatorContentIdea created =
                    newCreatorIdea(draft.title, draft.status, draft.plannedDate, draft.productionStageSyncId);
                // The device must already have an id, as it is read here directly.
                if (device)
                    return throwOnFailure(commands->createIdeaWithDevice(created, *device->id(), draft.customFields));
                throwOnFailure(commands->createIdea(created, draft.customFields));
            };
            showCreatorIdeaEditor(from,
                                  {.initial = initial,
                                   .linkedDeviceName = device ? std::optional(device->name()) : std::nullopt,
                                   .stages = std::move(offered),
                                   .customFields = *form,
                                   .save = std::move(save)},
                                  [saved](std::optional<CreatorIdeaDraft> draft) {
                                      // An empty draft means the editor was cancelled. The
                                      // callback defaults to an empty function, and calling that
                                      // would throw.
                                      if (draft && saved)
                                          saved();
                                  });
        });
}

} // namespace orvel
