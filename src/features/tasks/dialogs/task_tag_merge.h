#pragma once

#include "domain/models/task_tag.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace orvel {

// "Aynı adlı etiketleri birleştir": one radio row per tag of a group of duplicates, by sort
// order; "Birleştir" is enabled once a survivor is chosen. `onResult` gets the survivor's sync
// id, or nothing when the user backed out or dismissed the dialog.
void showTaskTagMergeChoice(QWidget *context, const std::vector<TaskTag> &tags,
                            std::function<void(std::optional<QString> survivorSyncId)> onResult);

} // namespace orvel
