#pragma once

#include "features/creator/checklist/creator_checklist_text.h"

#include <QRectF>
#include <functional>
#include <vector>

namespace orvel {

// One vertical indent guide of the checklist editor.
struct CreatorChecklistGuide {
    qreal x = 0;
    qreal top = 0;
    qreal bottom = 0;
};

// The guides that join nested lines to the line they hang from, for the visible lines
// [first, end) of `lines`, inside the area from `areaTop` to `areaBottom`. `caret` gives the
// caret rectangle at a text offset. A guide starts under its parent's box (or at the top of the
// area when the parent lies above it) and runs to the last row of the last nested line; with
// a to-do parent it stands at the middle of the parent's box.
std::vector<CreatorChecklistGuide> creatorChecklistGuides(const QList<CreatorChecklistPaintLine> &lines, int first, int end,
                                                          qreal areaTop, qreal areaBottom,
                                                          const std::function<QRectF(int)> &caret);

} // namespace orvel
