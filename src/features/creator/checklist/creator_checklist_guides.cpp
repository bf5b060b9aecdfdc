/*
 * Computes the vertical indent guides of a checklist from its line records and a callback for
 * caret rectangles, and draws nothing itself. It makes one pass over the visible lines per nesting
 * level: a line at least that deep opens or extends a run, a shallower line or the end of the
 * range closes it. A closed run is clipped to the area and dropped if no height is left.
 */
#include "features/creator/checklist/creator_checklist_guides.h"

#include <algorithm>
#include <optional>

namespace orvel {

std::vector<CreatorChecklistGuide> creatorChecklistGuides(const QList<CreatorChecklistPaintLine> &lines, int first, int end,
                                                          qreal areaTop, qreal areaBottom,
                                                          const std::function<QRectF(int)> &caret)
{
    std::vector<CreatorChecklistGuide> guides;
    first = std::clamp(first, 0, int(lines.size()));
    end = std::clamp(end, first, int(lines.size()));
    int deepest = 0;
    for (int index = first; index < end; ++index)
        deepest = std::max(deepest, lines[index].depth);
    for (int level = 1; level <= deepest; ++level) {
        std::optional<qreal> top, bottom, x;
        std::optional<int> anchor;
        // A run that began above the visible lines enters from the top of the area.
        bool continues = first > 0 && lines[first].depth >= level;
        const auto close = [&] {
            if (top && bottom && x && *top < *bottom) {
                const qreal from = std::clamp(*top, areaTop, areaBottom);
                const qreal to = std::clamp(*bottom, areaTop, areaBottom);
                if (from < to)
                    guides.push_back({*x, from, to});
            }
            top.reset();
            bottom.reset();
            x.reset();
        };
        for (int index = first; index < end; ++index) {
            const CreatorChecklistPaintLine &line = lines[index];
            if (line.depth < level) {
                close();
                // Just a line exactly one level up can carry the guide. With depths 0 then 2,
                // level 2 has no anchor, so its guide starts at the middle of the nested line's
                // own caret rectangle.
                anchor = line.depth == level - 1 ? std::optional(index) : std::nullopt;
                continues = false;
                continue;
            }
            if (!top) {
                if (anchor) {
                    const QRectF row = caret(lines[*anchor].start);
                    // Starts the guide near the bottom of the parent's row: a row from 10 to 30
                    // gives 27.6.
                    top = row.top() + 0.88 * row.height();
                } else {
                    top = continues ? areaTop : caret(line.start).center().y();
                }
                continues = false;
            }
            bottom = caret(std::max(line.start, line.end - 1)).bottom();
            if (!x) {
                if (anchor && lines[*anchor].isTodo) {
                    const int marker = lines[*anchor].markerOffset;
                    x = (caret(marker).left() + caret(marker + 1).left()) / 2;
                } else {
                    // Without a to-do parent the column comes from the nested line itself: two
                    // characters per level, so level 2 starts at character 2, plus half the
                    // marker's width.
                    x = caret(line.start + 2 * (level - 1)).left()
                        + (caret(line.markerOffset + 1).left() - caret(line.markerOffset).left()) / 2;
                }
            }
        }
        close();
    }
    return guides;
}

} // namespace orvel
