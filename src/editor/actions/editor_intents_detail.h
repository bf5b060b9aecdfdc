#pragma once

#include "domain/document/document_text_format.h"
#include "domain/document/document_text_style.h"

#include <variant>

// What a key combination asks the editor view to do, before anything looks at the view's
// state: the shortcut map makes them, the actions run them.
namespace orvel::detail {

struct ReplaceIntent {
    bool operator==(const ReplaceIntent &) const = default;
};
struct FindIntent {
    bool operator==(const FindIntent &) const = default;
};
struct SelectAllIntent {
    bool operator==(const SelectAllIntent &) const = default;
};
struct CopyIntent {
    bool operator==(const CopyIntent &) const = default;
};
struct CutIntent {
    bool operator==(const CutIntent &) const = default;
};
struct PasteIntent {
    bool operator==(const PasteIntent &) const = default;
};
struct PastePlainIntent {
    bool operator==(const PastePlainIntent &) const = default;
};
struct UndoIntent {
    bool operator==(const UndoIntent &) const = default;
};
struct RedoIntent {
    bool operator==(const RedoIntent &) const = default;
};
// Backspace (false) or Delete (true).
struct DeleteIntent {
    bool forward = false;
    bool operator==(const DeleteIntent &) const = default;
};
struct IndentIntent {
    bool outdent = false;
    bool operator==(const IndentIntent &) const = default;
};
// One grapheme cluster or one word; `extend` keeps the selection's base.
struct MoveIntent {
    bool forward = false;
    bool extend = false;
    bool byWord = false;
    bool operator==(const MoveIntent &) const = default;
};
// Home and End: the whole row, not the visual line.
struct MoveLineIntent {
    bool toEnd = false;
    bool extend = false;
    bool operator==(const MoveLineIntent &) const = default;
};
struct MoveDocumentIntent {
    bool toEnd = false;
    bool extend = false;
    bool operator==(const MoveDocumentIntent &) const = default;
};
// Scrolls by most of a view's height; the caret stays.
struct PageIntent {
    bool down = false;
    bool operator==(const PageIntent &) const = default;
};
struct VerticalIntent {
    bool down = false;
    bool extend = false;
    bool operator==(const VerticalIntent &) const = default;
};
struct InsertNewlineIntent {
    bool operator==(const InsertNewlineIntent &) const = default;
};
// A line break inside the row (U+2028).
struct InsertSoftBreakIntent {
    bool operator==(const InsertSoftBreakIntent &) const = default;
};
struct ToggleTextMarkIntent {
    DocumentTextMark mark = DocumentTextMark::bold;
    bool operator==(const ToggleTextMarkIntent &) const = default;
};
// Level 1 to 3.
struct HeadingIntent {
    int level = 1;
    bool operator==(const HeadingIntent &) const = default;
};
// Bullet or numbered.
struct ListIntent {
    DocumentListStyle style = DocumentListStyle::bullet;
    bool operator==(const ListIntent &) const = default;
};
struct ToggleTodoIntent {
    bool operator==(const ToggleTodoIntent &) const = default;
};
struct ClearFormattingIntent {
    bool operator==(const ClearFormattingIntent &) const = default;
};
struct MoveBlocksIntent {
    bool down = false;
    bool operator==(const MoveBlocksIntent &) const = default;
};
struct RequestLinkIntent {
    bool operator==(const RequestLinkIntent &) const = default;
};
struct ShowShortcutsIntent {
    bool operator==(const ShowShortcutsIntent &) const = default;
};

using EditorIntent =
    std::variant<ReplaceIntent, FindIntent, SelectAllIntent, CopyIntent, CutIntent, PasteIntent, PastePlainIntent,
                 UndoIntent, RedoIntent, DeleteIntent, IndentIntent, MoveIntent, MoveLineIntent, MoveDocumentIntent,
                 PageIntent, VerticalIntent, InsertNewlineIntent, InsertSoftBreakIntent, ToggleTextMarkIntent,
                 HeadingIntent, ListIntent, ToggleTodoIntent, MoveBlocksIntent, ClearFormattingIntent,
                 RequestLinkIntent, ShowShortcutsIntent>;

} // namespace orvel::detail
