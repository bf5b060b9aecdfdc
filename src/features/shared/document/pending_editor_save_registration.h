#pragma once

#include "services/recovery/pending_editor_saves.h"

class QWidget;

namespace orvel {

// Registers `flush` as the save of `editor` with the pending-save registry, scoped to the
// workspace tab that shows the editor (unscoped outside a tab); a close the save blocks
// selects that tab, so the user sees what is waiting.
void registerPendingEditorSave(QWidget *editor, PendingEditorSaves::PendingFlush flush);

} // namespace orvel
