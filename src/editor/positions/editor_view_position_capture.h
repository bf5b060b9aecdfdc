#pragma once

#include "domain/document/positions/editor_view_position.h"

#include <optional>

namespace orvel {

class EditorCanvasLayout;
class EditorDocumentController;

// What an editor view knows of where it stands when its owner asks.
struct EditorViewPositionSource {
    const EditorDocumentController *controller = nullptr;
    // The view's layout, only while it is configured for `controller` (older content of
    // the same controller still serves).
    EditorCanvasLayout *layout = nullptr;
    // Nothing while no scroll position is attached.
    std::optional<double> scrollOffset{};
    // A row scroll to the top that a build has not finished yet: the view is about to show
    // this row at the top, this far into it.
    std::optional<int> pendingTopRowKey{};
    double pendingIntraRowFraction = 0;
};

// Where the user was: the text at the top of the view (in the A4 pages the text at the
// top edge of the page body, else the top row's start), the selection, and how far the
// top row is scrolled into; nothing before the view has a layout, a scroll position and
// rows. A capture made while a row scroll waits records where the view is going.
std::optional<EditorViewPosition> captureEditorViewPosition(const EditorViewPositionSource &source);

} // namespace orvel
