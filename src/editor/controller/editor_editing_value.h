#pragma once

#include "domain/document/positions/editor_text_affinity.h"

#include <QString>
#include <algorithm>

namespace orvel {

// Base and extent offsets in UTF-16 code units; -1 marks an invalid selection.
struct EditorTextSelection {
    int baseOffset = -1;
    int extentOffset = -1;
    EditorTextAffinity affinity = EditorTextAffinity::downstream;
    bool isDirectional = false;

    static EditorTextSelection collapsed(int offset, EditorTextAffinity affinity = EditorTextAffinity::downstream)
    {
        return {offset, offset, affinity, false};
    }
    static EditorTextSelection range(int base, int extent) { return {base, extent}; }

    int start() const { return std::min(baseOffset, extentOffset); }
    int end() const { return std::max(baseOffset, extentOffset); }
    bool isValid() const { return baseOffset >= 0 && extentOffset >= 0; }
    bool isCollapsed() const { return baseOffset == extentOffset; }

    bool operator==(const EditorTextSelection &other) const = default;
};

// The input method's composing range; [-1, -1) is the empty range.
struct EditorTextRange {
    int start = -1;
    int end = -1;

    static EditorTextRange empty() { return {}; }
    bool isValid() const { return start >= 0 && end >= 0; }
    bool isCollapsed() const { return start == end; }

    bool operator==(const EditorTextRange &other) const = default;
};

// What the text input connection and the controller exchange: the whole text, the
// selection and the composing range.
struct EditorEditingValue {
    QString text{};
    EditorTextSelection selection = EditorTextSelection::collapsed(0);
    EditorTextRange composing{};

    // Composing means an open input method composition: a valid, non-empty range.
    bool isComposing() const { return composing.isValid() && !composing.isCollapsed(); }

    bool operator==(const EditorEditingValue &other) const = default;
};

} // namespace orvel
