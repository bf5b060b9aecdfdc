#pragma once

namespace orvel {

// Where a continuous table panel's grid was scrolled to: the anchor row and the offset
// from that row's top (negative while rows above it are in view).
struct EditorTableViewportPosition {
    int anchorRowIndex = 0;
    double offset = 0;

    bool operator==(const EditorTableViewportPosition &other) const = default;
};

} // namespace orvel
