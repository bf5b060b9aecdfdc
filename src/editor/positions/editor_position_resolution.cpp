/*
 * Translates between document offsets and anchors that survive edits to other rows. Capturing
 * stores the row's identity and the offset inside its title; resolving searches the current rows
 * for that identity and adds the row's current line start, so the result moves along with the row.
 * EditorTextAnchor's capture, rowIndex and resolve follow the same rules, so a change here has to
 * be made there too.
 */
#include "editor/positions/editor_position_resolution.h"

#include "domain/document/document_text_boundary.h"
#include "editor/controller/editor_document_controller.h"

#include <algorithm>

namespace orvel {

std::optional<EditorTextAnchor> captureEditorTextAnchor(const EditorDocumentController &controller, int offset)
{
    if (controller.rows().isEmpty() || offset < 0)
        return std::nullopt;
    const int index = controller.rowAtOffset(offset);
    const EditorRow &row = controller.rows()[index];
    // An offset beyond the title is pulled back to its end: in a row that starts at 10 with a
    // title of 5 units, offset 16 becomes 5.
    const int inRow = std::clamp(offset - controller.lineStarts()[index], 0, static_cast<int>(row.title().size()));
    const qint64 createdAtUs = row.createdAt().microsecondsSinceEpoch();
    if (row.id())
        return EditorTextAnchor::forTask(*row.id(), createdAtUs, inRow);
    const std::optional<QString> identity = controller.portableIdentityForRow(row.localKey());
    if (!identity || !isValidPortableIdentity(*identity))
        return std::nullopt;
    return EditorTextAnchor::forBlock(*identity, createdAtUs, inRow);
}

std::optional<int> editorTextAnchorRowIndex(const EditorDocumentController &controller, const EditorTextAnchor &anchor)
{
    const EditorRowList &rows = controller.rows();
    for (int i = 0; i < rows.size(); ++i) {
        const EditorRow &row = rows[i];
        if (row.createdAt().microsecondsSinceEpoch() != anchor.createdAtUs())
            continue;
        // A block anchor skips rows that have an id, so a block that has since gained one is no
        // longer found by its portable identity.
        if (anchor.taskId() ? row.id() == anchor.taskId()
                            : !row.id() && controller.portableIdentityForRow(row.localKey()) == anchor.blockId())
            return i;
    }
    return std::nullopt;
}

std::optional<int> resolveEditorTextAnchor(const EditorDocumentController &controller, const EditorTextAnchor &anchor)
{
    const std::optional<int> index = editorTextAnchorRowIndex(controller, anchor);
    if (!index)
        return std::nullopt;
    const QString &title = controller.rows()[*index].title();
    int offset = std::clamp(anchor.offset(), 0, static_cast<int>(title.size()));
    // One step back is enough, since a surrogate pair has two units: with a pair at units 1 and 2,
    // offset 2 becomes 1.
    if (!isDocumentTextBoundary(title, offset))
        --offset;
    return controller.lineStarts()[*index] + offset;
}

std::optional<EditorTextSelection> resolveEditorViewSelection(const EditorDocumentController &controller,
                                                              const EditorViewPosition &position)
{
    if (!position.base || !position.extent)
        return std::nullopt;
    const std::optional<int> baseOffset = resolveEditorTextAnchor(controller, *position.base);
    const std::optional<int> extentOffset = resolveEditorTextAnchor(controller, *position.extent);
    if (!baseOffset || !extentOffset)
        return std::nullopt;
    // Base and extent are not sorted, so a selection made backwards stays backwards.
    return EditorTextSelection{*baseOffset, *extentOffset, position.affinity, false};
}

} // namespace orvel
