/*
 * Builds the error for a segment that no page body can hold: the finished message goes to
 * OrvelError, while the raw numbers stay readable as fields.
 */
#include "editor/layout/editor_page_plan_errors.h"

#include "editor/layout/editor_layout_number.h"

namespace orvel {

namespace {

QString unsplittableText(int blockKey, double start, double end, double bodyHeight)
{
    // One arg() call with all five texts fills the places in a single pass, so inserted text is
    // not scanned again for markers.
    return QStringLiteral("EditorUnsplittableSegmentException: block %1 segment [%2, %3] is %4 logical pixels "
                          "tall; the page body is %5 logical pixels tall.")
        .arg(QString::number(blockKey), editorLayoutNumber(start), editorLayoutNumber(end),
             editorLayoutNumber(end - start), editorLayoutNumber(bodyHeight));
}

} // namespace

EditorUnsplittableSegmentException::EditorUnsplittableSegmentException(int blockKey, double segmentStart,
                                                                       double segmentEnd, double bodyHeight)
    : OrvelError(unsplittableText(blockKey, segmentStart, segmentEnd, bodyHeight)), _blockKey(blockKey),
      _segmentStart(segmentStart), _segmentEnd(segmentEnd), _bodyHeight(bodyHeight)
{
}

} // namespace orvel
