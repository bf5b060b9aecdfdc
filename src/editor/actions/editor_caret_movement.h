#pragma once

#include "editor/controller/editor_editing_value.h"

#include <optional>

namespace orvel {

class EditorActionHost;
class EditorEditingCommands;

// The caret and selection moves of the navigation keys over the view's controller and
// layout. Offsets are into the row titles joined by "\n"; horizontal moves step whole
// grapheme clusters or words, Home and End take the whole row (not the visual line), and
// a run of vertical moves keeps aiming at the x where it began. Each move is silent where
// it cannot act: an invalid selection, an open composition, suspended input.
class EditorCaretMovement {
public:
    EditorCaretMovement(EditorActionHost &host, EditorEditingCommands &commands) : _host(host), _commands(commands) {}

    // The one way these moves change the selection: ignored while input is suspended, for
    // a negative end or the current selection; with `clearComposing` an open composition
    // ends with it (the document may refuse what it then holds). Then the caret geometry
    // is sent and the caret revealed.
    void setSelection(const EditorTextSelection &selection, bool clearComposing = false);
    void moveCaret(bool extend, bool forward, bool byWord);
    // A word step never stops at the end of a row that has a next one, nor at the start of
    // a row that has a previous one: it goes on into that row.
    int moveByWord(int offset, bool forward) const;
    void moveLineBoundary(bool toEnd, bool extend);
    void moveDocumentBoundary(bool toEnd, bool extend);
    void moveVertical(bool down, bool extend);
    void selectAll();

    // The x a run of vertical moves aims at; a horizontal move forgets it.
    const std::optional<double> &verticalCaretX() const { return _verticalCaretX; }

private:
    // The selection a move starts from; nothing while no move may act.
    std::optional<EditorTextSelection> _movableSelection() const;
    int _graphemeStep(int offset, bool forward) const;
    // The offset one visual line away in the continuous strip.
    int _continuousVerticalTarget(int extent, double caretCentreY, bool down) const;
    void _moveExtent(int target, bool extend, EditorTextAffinity affinity = EditorTextAffinity::downstream);

    EditorActionHost &_host;
    EditorEditingCommands &_commands;
    std::optional<double> _verticalCaretX;
};

} // namespace orvel
