#pragma once

#include "core/utils/instant.h"
#include "domain/models/creator/creator_content_idea.h"
#include "domain/models/creator/creator_production_stage.h"
#include "domain/models/creator/custom_fields/creator_custom_field_edits.h"
#include "domain/models/creator/custom_fields/creator_custom_field_snapshot.h"

#include <functional>
#include <optional>
#include <vector>

class QDialog;
class QWidget;

namespace orvel {

// What the idea editor gives back and hands to its save: the trimmed title, never empty, the
// status, the planned day, the production stage and the changed custom fields.
struct CreatorIdeaDraft {
    QString title;
    CreatorContentStatus status = CreatorContentStatus::idea;
    std::optional<Instant> plannedDate{};
    std::optional<QString> productionStageSyncId{};
    CreatorCustomFieldEdits customFields{};
};

// Stores the draft; throws what the dialog's error line shows (a StateError with the command's
// message) when it could not.
using CreatorIdeaSave = std::function<void(const CreatorIdeaDraft &draft)>;

struct CreatorIdeaEditorInput {
    std::optional<CreatorContentIdea> initial{}; // none adds a new idea
    std::optional<QString> linkedDeviceName{};   // a new idea for this inventory record
    std::vector<CreatorProductionStage> stages{};
    CreatorCustomFieldSnapshot customFields;
    CreatorIdeaSave save{};
};

// Opens "İçerik fikri ekle" or "İçerik fikrini düzenle" ("creator-idea-editor") over the window
// of `context`; only its own buttons close it. It closes with the draft once the save stored it
// and stays open with the save's message in its error line when the save failed; "Vazgeç"
// closes it with nothing.
QDialog *showCreatorIdeaEditor(QWidget *context, CreatorIdeaEditorInput input,
                               std::function<void(std::optional<CreatorIdeaDraft>)> onResult);

} // namespace orvel
