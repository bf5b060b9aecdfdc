#pragma once

#include "domain/models/creator/collaborations/creator_collaboration.h"
#include "domain/models/creator/collaborations/creator_collaboration_status.h"
#include "domain/models/creator/custom_fields/creator_custom_field_edits.h"
#include "domain/models/creator/custom_fields/creator_custom_field_snapshot.h"

#include <QList>
#include <functional>
#include <optional>

class QDialog;
class QWidget;

namespace orvel {

// Writes the draft and gives the record as stored; throws what the footer shows when it could
// not (a StateError with the command's message).
using CreatorCollaborationSave = std::function<CreatorCollaboration(
    const std::optional<CreatorCollaboration> &expected, const QString &trimmedTitle,
    const std::optional<QString> &statusSyncId, const CreatorCollaborationDetails &details,
    const std::optional<CreatorCustomFieldEdits> &customFields)>;

struct CreatorCollaborationEditorInput {
    std::optional<CreatorCollaboration> initial{}; // none adds a new collaboration
    QList<CreatorCollaborationStatus> statuses{};
    std::optional<CreatorCustomFieldSnapshot> customFields{};
    CreatorCollaborationSave save{};
    // Builds the links section below the form; it calls the given callback after each change.
    std::function<QWidget *(std::function<void()> changed)> linksBuilder{};
    // The workspace tab whose close must wait for this editor, none for the window only.
    std::optional<qint64> saveScope{};
};

// Opens "İş birliği ekle" or "İş birliğini düzenle" ("creator-collaboration-editor") over the
// window of `context`. It saves only on "Kaydet" or the retry button; "Kaydet" closes it once
// stored, "Vazgeç" drops the draft at once, and "Kapat" or Escape ask before unsaved work is
// dropped. While it holds unsaved work it refuses the close of its tab and of the window.
QDialog *showCreatorCollaborationEditor(QWidget *context, CreatorCollaborationEditorInput input,
                                        std::function<void()> closed = {});
// The same editor as a page pushed on the page stack of `context` (its workspace tab's), for a
// narrow window; over the window as above when `context` lies under no page stack.
void showCreatorCollaborationEditorPage(QWidget *context, CreatorCollaborationEditorInput input,
                                        std::function<void()> closed = {});

} // namespace orvel
