/*
 * Runs one step on each live column editor in ascending column order and stops at the first
 * refusal.
 */
#include "features/shared/document/column_editor_flush.h"

#include "features/shared/document/creator_native_document_editor.h"

namespace orvel {

bool forEachColumnEditor(const ColumnEditors &editors, const std::function<bool(CreatorNativeDocumentEditor &)> &step,
                         const std::function<bool(int column, const CreatorNativeDocumentEditor *editor)> &stillCurrent)
{
    // A step may change the caller's map, which could invalidate the loop.
    const ColumnEditors taken = editors;
    for (const auto &[column, editor] : taken) {
        if (!editor)
            continue;
        try {
            if (!step(*editor))
                return false;
        } catch (...) {
            return false;
        }
        // The pointer can be null by now if the step deleted the editor, so `stillCurrent` has to
        // accept null.
        if (!stillCurrent(column, editor))
            return false;
    }
    return true;
}

bool flushColumnEditor(CreatorNativeDocumentEditor &editor) { return editor.flush(); }

} // namespace orvel
