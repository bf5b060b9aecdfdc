#include "editor/viewport/editor_paged_layout_measurement_key.h"

namespace orvel {

bool EditorPagedLayoutMeasurementKey::matches(const EditorPagedLayoutMeasurementKey &other) const
{
    // Plain == on doubles: a NaN width never matches, and 0.0001 apart is apart.
    return controller == other.controller && rows == other.rows && lineStarts == other.lineStarts &&
           revision == other.revision && width == other.width && fontMetricsEpoch == other.fontMetricsEpoch &&
           geometry == other.geometry && baseStyle == other.baseStyle && textScale == other.textScale &&
           hiddenRowKeys == other.hiddenRowKeys && foldableHeadingKeys == other.foldableHeadingKeys;
}

} // namespace orvel
