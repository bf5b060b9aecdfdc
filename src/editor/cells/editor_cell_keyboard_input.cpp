/*
 * Turns a key press on a cell's editing value into a complete new value, without touching the
 * widget or the stored value. Each call computes the grapheme boundaries of the text afresh, snaps
 * the incoming selection to them, and then moves, deletes or breaks the line using those offsets.
 * Nothing is kept between calls, so the column for vertical moves goes out in the result and must
 * be handed back with the next Up or Down. Platform selectors are first translated to the same
 * keys and modifiers. An empty optional means the key or selector is not handled here.
 */
#include "editor/cells/editor_cell_keyboard_input.h"

#include "editor/controller/editor_text_algorithms.h"
#include "editor/layout/editor_cell_text_layout.h"

#include <QList>
#include <QStringList>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using Boundaries = QList<int>;

// The last boundary at or before x. With boundaries 0, 2, 3, an x of 1 gives 0 and an x of 2 gives
// 2. These helpers search by bisection, so the list must be ascending, and it must not be empty
// because some of them read its last element.
int floorBoundary(const Boundaries &b, int x)
{
    const auto it = std::upper_bound(b.begin(), b.end(), x);
    return it == b.begin() ? 0 : *(it - 1);
}

// The first boundary at or after x, held to the last boundary when x lies beyond it.
int ceilBoundary(const Boundaries &b, int x)
{
    const auto it = std::lower_bound(b.begin(), b.end(), x);
    return it == b.end() ? b.last() : *it;
}

// Strictly before x, unlike floorBoundary, so a caret already on a boundary moves by one grapheme.
// At the start of the text it stays at 0.
int previousBoundary(const Boundaries &b, int x)
{
    const auto it = std::lower_bound(b.begin(), b.end(), x);
    return it == b.begin() ? 0 : *(it - 1);
}

// Strictly after x; at the end of the text it stays on the last boundary.
int nextBoundary(const Boundaries &b, int x)
{
    const auto it = std::upper_bound(b.begin(), b.end(), x);
    return it == b.end() ? b.last() : *it;
}

// Snaps x to the closer boundary, and preferForward decides only exact ties. With boundaries 0 and
// 2, an x of 1 becomes 2 when forward is preferred and 0 otherwise.
int nearestBoundary(const Boundaries &b, int x, bool preferForward)
{
    if (b.size() == 1)
        return 0;
    x = std::clamp(x, b.first(), b.last());
    // The clamp keeps x within the list, so the search finds an element. When that element isn't x
    // itself, x is greater than the first boundary, which makes the step back to the previous one
    // valid.
    const auto it = std::lower_bound(b.begin(), b.end(), x);
    if (*it == x)
        return x;
    const int after = *it;
    const int before = *(it - 1);
    if (x - before == after - x)
        return preferForward ? after : before;
    return x - before < after - x ? before : after;
}

// The offset for Home or End on the caret's line. A layout gives the visual line, which may be one
// part of a wrapped paragraph; without a usable range from it, the line is whatever lies between
// line feeds.
int lineStop(const QString &text, EditorTextPosition caret, const EditorCellTextLayout *layout, const Boundaries &b,
             bool end)
{
    const int length = static_cast<int>(text.size());
    std::optional<int> target;
    if (layout) {
        const EditorTextRange range = layout->getLineBoundary(caret);
        if (range.start >= 0 && range.end >= range.start) {
            // The line's range may take in its line break, and End has to stop before it or the
            // caret would land on the next line. For "ab\r\ncd" with the range 0 to 4, the stop
            // goes from 4 to 3 and then to 2.
            int stop = end ? range.end : range.start;
            if (end && stop > range.start && text.at(stop - 1) == u'\n')
                --stop;
            if (end && stop > range.start && text.at(stop - 1) == u'\r')
                --stop;
            target = stop;
        }
    }
    if (!target) {
        const int c = std::clamp(caret.offset, 0, length);
        if (end) {
            qsizetype feed = text.indexOf(u'\n', c);
            if (feed < 0)
                feed = length;
            if (feed > 0 && text.at(feed - 1) == u'\r')
                --feed;
            target = static_cast<int>(feed);
        } else {
            // A caret at 0 is handled apart because lastIndexOf reads a start of -1 as the last
            // character and would find a later line feed. With no feed found, -1 plus 1 gives the
            // start of the text.
            const qsizetype feed = c == 0 ? -1 : text.lastIndexOf(u'\n', c - 1);
            target = static_cast<int>(feed + 1);
        }
    }
    return nearestBoundary(b, *target, end);
}

// Brings any selection onto grapheme boundaries inside the text. A negative start becomes a caret
// at the end of the text, and offsets past the end are clamped.
EditorTextSelection validSelection(const EditorTextSelection &selection, const QString &text, const Boundaries &b)
{
    const int length = static_cast<int>(text.size());
    if (selection.start() < 0)
        return EditorTextSelection::collapsed(length);
    EditorTextSelection valid = selection;
    const int base = std::clamp(selection.baseOffset, 0, length);
    const int extent = std::clamp(selection.extentOffset, 0, length);
    if (base == extent) {
        valid.baseOffset = valid.extentOffset =
            nearestBoundary(b, base, selection.affinity == EditorTextAffinity::downstream);
    } else {
        // In a range, a tie moves each end outwards: the larger offset prefers forward, the
        // smaller one backward. Base and extent keep their roles, so a backward selection stays
        // backward.
        valid.baseOffset = nearestBoundary(b, base, base > extent);
        valid.extentOffset = nearestBoundary(b, extent, extent > base);
    }
    return valid;
}

// The range to remove, as start and end. A selection wins over the word flag. With boundaries 0,
// 1, 3 and the caret at 3, Backspace gives 1 to 3, a whole two-unit character. Backspace at the
// start or Delete at the end gives an empty range.
std::pair<int, int> deletionRange(const QString &text, const EditorTextSelection &selection, const Boundaries &b,
                                  bool forward, bool word)
{
    if (!selection.isCollapsed())
        return {floorBoundary(b, selection.start()), ceilBoundary(b, selection.end())};
    const int c = nearestBoundary(b, selection.extentOffset, forward);
    if (forward)
        return {c, word ? nextWordStop(text, b, c) : nextBoundary(b, c)};
    return {word ? previousWordStop(text, b, c) : previousBoundary(b, c), c};
}

// Builds the result of a caret move: the text is unchanged and no composing range is left.
// Extending keeps the base and moves only the extent. Callers that pass no preferredX thereby drop
// the remembered column.
EditorCellKeyboardResult moveResult(const EditorEditingValue &value, const EditorTextSelection &selection, int target,
                                    EditorTextAffinity affinity, bool extend, std::optional<double> preferredX = {})
{
    EditorTextSelection moved = extend ? EditorTextSelection{selection.baseOffset, target, affinity, true}
                                       : EditorTextSelection::collapsed(target, affinity);
    return {{value.text, moved, EditorTextRange::empty()}, preferredX, false};
}

} // namespace

EditorTextSelection editorCellCommandSelection(const QString &text, const EditorTextSelection &selection)
{
    const Boundaries b = graphemeBoundaries(text);
    // Only a real range within the text is widened; a caret or an invalid or overlong selection is
    // snapped instead. With boundaries 0, 1, 3, a base of 2 and an extent of 1 become 3 and 1, so
    // the direction survives.
    if (!selection.isValid() || selection.isCollapsed() || selection.end() > text.size())
        return validSelection(selection, text, b);
    EditorTextSelection widened = selection;
    const int start = floorBoundary(b, selection.start());
    const int end = ceilBoundary(b, selection.end());
    if (selection.baseOffset <= selection.extentOffset) {
        widened.baseOffset = start;
        widened.extentOffset = end;
    } else {
        widened.baseOffset = end;
        widened.extentOffset = start;
    }
    return widened;
}

std::optional<EditorCellKeyboardResult> applyEditorCellKeyboardInput(const EditorEditingValue &value, Qt::Key key,
                                                                     bool shift, bool primary, bool alt,
                                                                     const EditorCellTextLayout *layout,
                                                                     std::optional<double> preferredX)
{
    // Editing during a composition would pull the text from under the input method, so the key is
    // left to it.
    if (value.isComposing())
        return std::nullopt;
    const QString &text = value.text;
    const Boundaries b = graphemeBoundaries(text);
    const EditorTextSelection selection = validSelection(value.selection, text, b);
    const bool word = primary || alt;

    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const bool right = key == Qt::Key_Right;
        const EditorTextAffinity affinity = right ? EditorTextAffinity::downstream : EditorTextAffinity::upstream;
        // Without Shift, an arrow on a range only collapses it to the edge on that side, even when
        // a word modifier is held.
        if (!shift && !selection.isCollapsed()) {
            const int target = right ? ceilBoundary(b, selection.end()) : floorBoundary(b, selection.start());
            return moveResult(value, selection, target, affinity, false);
        }
        const int from = nearestBoundary(b, selection.extentOffset, right);
        const int target = right ? (word ? nextWordStop(text, b, from) : nextBoundary(b, from))
                                 : (word ? previousWordStop(text, b, from) : previousBoundary(b, from));
        return moveResult(value, selection, target, affinity, shift);
    }
    case Qt::Key_Home:
    case Qt::Key_End: {
        if (alt)
            return std::nullopt;
        const bool end = key == Qt::Key_End;
        const int target = primary ? (end ? static_cast<int>(text.size()) : 0)
                                   : lineStop(text, {selection.extentOffset, selection.affinity}, layout, b, end);
        return moveResult(value, selection, target, end ? EditorTextAffinity::upstream : EditorTextAffinity::downstream,
                          shift);
    }
    case Qt::Key_Up:
    case Qt::Key_Down: {
        if (primary || alt || !layout)
            return std::nullopt;
        const EditorTextPosition extent{selection.extentOffset, selection.affinity};
        // The first vertical move takes x from the caret, and later ones reuse the x passed in.
        // Crossing a short line therefore doesn't lose the original column.
        const double x = preferredX.value_or(layout->getOffsetForCaret(extent).x());
        const EditorTextPosition moved = layout->moveVertically(extent, key == Qt::Key_Up ? -1 : 1, x);
        return moveResult(value, selection, moved.offset, moved.affinity, shift, x);
    }
    case Qt::Key_Backspace:
    case Qt::Key_Delete: {
        // An empty range still yields a result with unchanged text, so the key counts as handled
        // at the edges of the text.
        const auto [start, end] = deletionRange(text, selection, b, key == Qt::Key_Delete, word);
        QString removed = text;
        removed.remove(start, end - start);
        return EditorCellKeyboardResult{
            {removed, EditorTextSelection::collapsed(start, EditorTextAffinity::upstream), EditorTextRange::empty()},
            std::nullopt,
            false};
    }
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        if (primary || alt)
            return std::nullopt;
        // The line feed replaces the selection and the caret goes after it: "abc" with 1 to 2
        // selected becomes "a\nc" with the caret at 2. Shift changes only the softNewline flag,
        // not the text.
        const int start = floorBoundary(b, selection.start());
        const int end = ceilBoundary(b, selection.end());
        QString broken = text;
        broken.replace(start, end - start, u"\n"_s);
        return EditorCellKeyboardResult{
            {broken, EditorTextSelection::collapsed(start + 1), EditorTextRange::empty()}, std::nullopt, shift};
    }
    default:
        return std::nullopt;
    }
}

// Maps a platform selector to a key press. "moveWordLeftAndModifySelection:" loses its middle
// part, matches "moveWordLeft:" and gives Left with shift and alt set.
std::optional<EditorCellSelectorKey> editorCellKeyForSelector(const QString &selector)
{
    QString name = selector;
    const bool modifies = name.contains(u"AndModifySelection"_s);
    name.remove(u"AndModifySelection"_s);
    struct Entry {
        QStringList names;
        Qt::Key key;
    };
    // Names keep their trailing colon, since only the modifier part is cut out before the lookup.
    // Line and paragraph selectors share Home and End; the document ones differ by the primary
    // flag set below. Tab is translated too, although applyEditorCellKeyboardInput returns nothing
    // for it.
    static const Entry entries[] = {
        {{u"moveLeft:"_s, u"moveBackward:"_s, u"moveWordLeft:"_s, u"moveWordBackward:"_s}, Qt::Key_Left},
        {{u"moveRight:"_s, u"moveForward:"_s, u"moveWordRight:"_s, u"moveWordForward:"_s}, Qt::Key_Right},
        {{u"moveUp:"_s}, Qt::Key_Up},
        {{u"moveDown:"_s}, Qt::Key_Down},
        {{u"moveToBeginningOfLine:"_s, u"moveToBeginningOfParagraph:"_s, u"moveToBeginningOfDocument:"_s},
         Qt::Key_Home},
        {{u"moveToEndOfLine:"_s, u"moveToEndOfParagraph:"_s, u"moveToEndOfDocument:"_s}, Qt::Key_End},
        {{u"deleteBackward:"_s, u"deleteWordBackward:"_s}, Qt::Key_Backspace},
        {{u"deleteForward:"_s, u"deleteWordForward:"_s}, Qt::Key_Delete},
        {{u"insertNewline:"_s, u"insertLineBreak:"_s}, Qt::Key_Return},
        {{u"insertTab:"_s, u"insertBacktab:"_s}, Qt::Key_Tab},
    };
    for (const Entry &entry : entries)
        if (entry.names.contains(name))
            return EditorCellSelectorKey{
                .key = entry.key,
                .shift = modifies || name == u"insertLineBreak:"_s || name == u"insertBacktab:"_s,
                .primary = name.contains(u"Document"_s),
                .alt = name.contains(u"Word"_s)};
    return std::nullopt;
}

// Checks offsets against the text length without looking at graphemes. A caret equal to the length
// is valid, so an empty text accepts a caret at 0.
bool isValidEditorCellValue(const EditorEditingValue &value)
{
    const qsizetype length = value.text.size();
    const EditorTextSelection &s = value.selection;
    if (s.start() < 0 || s.end() > length)
        return false;
    const EditorTextRange &c = value.composing;
    // The pair -1 and -1 stands for no composing range; a single negative offset is rejected.
    if (c.start == -1 && c.end == -1)
        return true;
    return c.start >= 0 && c.end >= 0 && c.end <= length;
}

} // namespace orvel
