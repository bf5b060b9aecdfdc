#pragma once

#include "core/utils/instant.h"
#include "domain/models/creator/creator_idea_task.h"

#include <functional>
#include <optional>

class QDialog;
class QWidget;

namespace orvel {

// One checklist task of an idea as its editor presets and returns it.
struct CreatorIdeaTaskDraft {
    QString title;
    qint64 priority = 3;
    std::optional<Instant> plannedDate{};
};

// Opens "Görev ekle" or "Görevi düzenle" ("creator-idea-task-editor"): the title, the priority
// 1 to 5 (a preset outside is held to the range) and the planned day, from the task when
// editing, else from the defaults (priority 3 without them). A blank title says "Görev adı
// yazın." and keeps the dialog open; "Vazgeç" or a dismissal give nothing.
QDialog *showCreatorIdeaTaskEditor(QWidget *context, const std::optional<CreatorIdeaTaskDraft> &defaults,
                                   const std::optional<CreatorIdeaTask> &initial,
                                   std::function<void(std::optional<CreatorIdeaTaskDraft>)> onResult);

} // namespace orvel
