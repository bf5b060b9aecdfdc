#pragma once

#include "editor/controller/editor_row.h"
#include "editor/layout/editor_measured_text_block.h"
#include "editor/viewport/editor_paged_layout_measurement_key.h"
#include "editor/tables/editor_measured_table_layout.h"

#include <QHash>
#include <QString>
#include <memory>
#include <optional>

namespace orvel {

// A row's text measured for the pages, with the row it was measured from.
struct EditorPagedMeasuredText {
    EditorRow row;
    EditorMeasuredTextBlock block;
};

// A row's table measured for the pages, with the row it was measured from.
struct EditorPagedMeasuredTable {
    EditorRow row;
    std::shared_ptr<const EditorMeasuredTableLayout> table;
};

// The row measurements of one finished paged pass and the key they were made under, by
// row key. Immutable once made; plain values only, so it outlives the layout that made it.
struct EditorPagedLayoutMeasurementSnapshot {
    EditorPagedLayoutMeasurementKey key;
    QHash<int, EditorPagedMeasuredText> textBlocks;
    QHash<int, EditorPagedMeasuredTable> tables;
    // The list marker label each text block was measured with; none for a row without one.
    QHash<int, std::optional<QString>> markerLabels;
};

} // namespace orvel
