#pragma once

#include "core/utils/instant.h"
#include "domain/models/creator/creator_device.h"
#include "domain/models/creator/creator_device_category.h"
#include "domain/models/creator/custom_fields/creator_custom_field_edits.h"
#include "domain/models/creator/custom_fields/creator_custom_field_snapshot.h"
#include "services/recovery/pending_editor_saves.h"

#include <exception>
#include <functional>
#include <optional>
#include <vector>

class QDialog;
class QWidget;

namespace orvel {

// What the record editor gives back and hands to its save: the trimmed name, never empty, the
// two days, the category and the changed custom fields.
struct CreatorDeviceDraft {
    QString name;
    std::optional<Instant> dueDate{};
    std::optional<Instant> receivedDate{};
    std::optional<qint64> categoryId{};
    CreatorCustomFieldEdits customFields{};
};

// Stores the draft and answers `done` once, with null when it was stored and with the error
// the dialog's error line shows (a StateError with the command's message) when it was not. It
// may also throw at once.
using CreatorDeviceSave =
    std::function<void(const CreatorDeviceDraft &draft, std::function<void(std::exception_ptr)> done)>;

struct CreatorDeviceEditorInput {
    std::optional<CreatorDevice> initial{}; // none adds a new record
    std::vector<CreatorDeviceCategory> categories{};
    CreatorCustomFieldSnapshot customFields;
    CreatorDeviceSave save{};
    // Where the running save waits when a tab or the window closes; the tab is the one of
    // the opener (none outside a tab).
    PendingEditorSaves *saves = &PendingEditorSaves::instance();
};

// Opens "Kayıt ekle" or "Kaydı düzenle" ("creator-device-editor") over the window of
// `context`; only its own buttons close it. While the save runs the form is locked and waits
// in the pending saves, so a closing tab waits for it; the dialog closes with the draft once
// it was stored and stays open with the save's message when it was not.
QDialog *showCreatorDeviceEditor(QWidget *context, CreatorDeviceEditorInput input,
                                 std::function<void(std::optional<CreatorDeviceDraft>)> onResult);

} // namespace orvel
