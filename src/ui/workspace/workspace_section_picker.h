#pragma once

#include "ui/workspace/workspace_section.h"

#include <QDialog>
#include <functional>
#include <optional>
#include <vector>

namespace orvel {

// The dialog "Bölüm seç" over the window of `context`, one option per section in the given
// order, each labelled with the section's title. `onPicked` gets the chosen section, or nothing
// when the dialog was dismissed.
QDialog *showWorkspaceSectionPicker(QWidget *context, const std::vector<WorkspaceSection> &sections,
                                    std::function<void(std::optional<WorkspaceSection> section)> onPicked);

} // namespace orvel
