#pragma once

#include "editor/controller/editor_editing_value.h"

namespace orvel {

// One measured visual line of a laid-out paragraph. Consecutive lines' bands touch: a
// line's top is the bottom of the line before it.
struct EditorVisualLine {
    EditorTextRange range;  // from the line's first offset to the next line's first offset
    double top = 0;         // the previous line's bottom, 0 for the first line
    double bottom = 0;      // the next line's ascent top; for the last line, the lower of its
                            // descent bottom and the paragraph's height
    double baseline = 0;
    double ascentTop = 0;     // baseline - ascent
    double descentBottom = 0; // baseline + descent
    double left = 0;
    double width = 0;
    bool safeBreakAfter = false; // a page may end right below this line's band

    bool operator==(const EditorVisualLine &other) const = default;
};

} // namespace orvel
