#pragma once

#include "editor/controller/editor_row.h"
#include "editor/layout/editor_page_geometry.h"
#include "editor/layout/editor_text_style.h"

#include <QList>
#include <QSet>
#include <memory>

namespace orvel {

class EditorDocumentController;

// Everything a paged measurement depends on. Two keys match only when nothing could
// have moved a line: the same controller with the very same row and line-start list
// objects at the same revision, and exactly equal widths, page values, styles, scale,
// font metrics epoch and key sets. No tolerance: a measurement is reused or redone,
// never nearly right.
struct EditorPagedLayoutMeasurementKey {
    // Compared by address only, never followed; the row list the key holds belongs to it,
    // so a later controller at the same address cannot match.
    const EditorDocumentController *controller = nullptr;
    int revision = 0;
    std::shared_ptr<const EditorRowList> rows;
    std::shared_ptr<const QList<int>> lineStarts;
    double width = 0;
    EditorPageGeometry geometry = EditorPageGeometry::a4();
    EditorTextStyle baseStyle{};
    double textScale = 1.0;
    int fontMetricsEpoch = 0;
    QSet<int> hiddenRowKeys{};
    QSet<int> foldableHeadingKeys{};

    bool matches(const EditorPagedLayoutMeasurementKey &other) const;
};

} // namespace orvel
