/*
 * Records where a view stands as anchors for its top text and its selection, plus the fraction by
 * which the top row is scrolled away. A waiting row scroll takes precedence over the current
 * scroll offset. Parts that cannot be anchored stay empty without failing the whole capture.
 */
#include "editor/positions/editor_view_position_capture.h"

#include "editor/controller/editor_document_controller.h"
#include "editor/controller/editor_row_list.h"
#include "editor/positions/editor_position_resolution.h"
#include "editor/viewport/editor_canvas_layout.h"
#include "editor/viewport/editor_paged_viewport_layout.h"

#include <algorithm>

namespace orvel {
namespace {

// Left of the page body's text column by a margin, so the point lies inside it.
constexpr double kPageTextProbeX = 84;

} // namespace

std::optional<EditorViewPosition> captureEditorViewPosition(const EditorViewPositionSource &source)
{
    if (!source.controller || !source.layout || !source.scrollOffset || source.controller->rows().isEmpty())
        return std::nullopt;
    const EditorDocumentController &controller = *source.controller;
    EditorCanvasLayout &layout = *source.layout;
    const double y = *source.scrollOffset;
    const EditorRowLayout rowAtY = layout.layoutRow(layout.indexAtY(y));
    const bool paged = dynamic_cast<EditorPagedViewportLayout *>(&layout) != nullptr;
    const bool pending = source.pendingTopRowKey.has_value();

    EditorViewPosition position;
    // If the pending key's row no longer exists, `top` stays empty, but the selection is still
    // recorded.
    const std::optional<int> top =
        editorRowIndexOfKey(controller.rows(), source.pendingTopRowKey.value_or(rowAtY.row.localKey()));
    if (top) {
        // Page layouts are probed for the exact text at the top edge. A pending scroll has not
        // reached its row yet, so probing at `y` would find the old text; the row's start is used
        // instead.
        const int offset = paged && !pending
            ? layout.getPositionForOffset(QPointF(layout.pageOriginX() + kPageTextProbeX, y)).offset
            : controller.lineStarts()[*top];
        position.top = captureEditorTextAnchor(controller, offset);
    }
    const EditorTextSelection &selection = controller.value().selection;
    if (selection.isValid()) {
        position.base = captureEditorTextAnchor(controller, selection.baseOffset);
        position.extent = captureEditorTextAnchor(controller, selection.extentOffset);
    }
    // In pages the top anchor already points at the text itself, so no fraction is needed.
    // Elsewhere a row at 100 with height 40 and y at 110 gives 0.25; a row without height keeps
    // the default.
    if (paged)
        position.intraRowFraction = 0;
    else if (pending)
        position.intraRowFraction = source.pendingIntraRowFraction;
    else if (rowAtY.height > 0)
        position.intraRowFraction = std::clamp((y - rowAtY.top) / rowAtY.height, 0.0, 1.0);
    position.affinity = selection.affinity;
    return position;
}

} // namespace orvel
