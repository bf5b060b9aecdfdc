#pragma once

#include "editor/cells/editor_table_viewport_position.h"
#include "editor/folding/editor_section_folding.h"
#include "editor/viewport/editor_paged_layout_measurement_cache.h"
#include "editor/viewport/editor_recency_map.h"

#include <QString>
#include <memory>
#include <optional>

namespace orvel {

// Scroll positions of the continuous table panels by row key, oldest first, so the view
// can drop the oldest when it holds too many.
using EditorTableHorizontalOffsets = EditorRecencyMap<int, double>;
using EditorTableVerticalOffsets = EditorRecencyMap<int, EditorTableViewportPosition>;

// The view state of one document column that outlives its editor view, so a rebuilt or
// reopened editor comes back in the same mode, with the same folds, find state and table
// scroll positions. One per column per editing session, never disposed. The view copies
// the find fields in when it is made and writes them and `lastText` back when it is
// disposed; the folding and the two offset maps are shared, so the table panels update
// them in place.
struct EditorViewportMemory {
    EditorViewportMemory() = default;
    EditorViewportMemory(const EditorViewportMemory &) = delete;
    EditorViewportMemory &operator=(const EditorViewportMemory &) = delete;

    bool paperMode = false;
    std::shared_ptr<EditorSectionFolding> sectionFolding = std::make_shared<EditorSectionFolding>();
    // The column's last finished A4 measurement, handed to every paged layout of its view.
    std::shared_ptr<EditorPagedLayoutMeasurementCache> measurementCache =
        std::make_shared<EditorPagedLayoutMeasurementCache>();
    std::shared_ptr<EditorTableHorizontalOffsets> tableHorizontalOffsets =
        std::make_shared<EditorTableHorizontalOffsets>();
    std::shared_ptr<EditorTableVerticalOffsets> tableVerticalOffsets = std::make_shared<EditorTableVerticalOffsets>();
    QString findQuery{};
    QString replaceText{};
    bool findOpen = false;
    bool replaceOpen = false;
    bool findCaseSensitive = false;
    int findMatchIndex = -1;
    // The column's whole text when its editor view was last disposed.
    std::optional<QString> lastText{};
};

} // namespace orvel
