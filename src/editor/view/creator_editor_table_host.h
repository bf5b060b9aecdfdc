#pragma once

#include "editor/search/editor_text_search.h"
#include "editor/viewport/editor_canvas_layout.h"
#include "editor/viewport/editor_row_layout.h"

#include <QList>
#include <optional>

class QWidget;

namespace orvel {

class EditorDocumentController;

// Where the editor view stands after a build, for the table views over its table rows.
struct CreatorEditorTableFrame {
    EditorCanvasLayout &layout;
    // The visible rows; in the continuous strip a table row's `tableRect` is its panel.
    const QList<EditorRowLayout> &rows;
    QWidget *viewport;
    // Canvas minus these offsets is the viewport's own coordinates.
    double scrollTop = 0;
    double horizontalOffset = 0;
    double viewHeight = 0;
    double canvasWidth = 0;
    // A match revealed from outside the find panel, and the count of reveals: a table view
    // scrolls its cell of the match into view when the count moves.
    const std::optional<EditorContentMatch> &revealedMatch;
    int matchRevealGeneration = 0;
};

// The table views of one editor view: a continuous table panel on each visible table row's
// rectangle, or the paged table surfaces over the table bands of the A4 pages. The view
// keeps a table row's space as the layout gives it and draws nothing there itself; it tells
// its host where things stand after every build and asks it what the composition rules,
// the mode switches and the A4 swap need to know.
class CreatorEditorTableHost {
public:
    virtual ~CreatorEditorTableHost() = default;

    // Creates, places and drops the table views for the frame the view just built.
    virtual void placeTables(const CreatorEditorTableFrame &frame) = 0;
    // A cell of some table holds an open input-method composition.
    virtual bool hasActiveComposition() const = 0;
    // Some table holds input the document has not accepted yet.
    virtual bool hasPendingTableChanges() const = 0;
    // A continuous table cell holds the keyboard focus.
    virtual bool hasFocusedCell() const = 0;
    // Tries to commit every table's open cell edit; true when the document accepted all.
    virtual bool flushTables() = 0;
    // The view left the A4 mode: the paged surfaces are gone.
    virtual void forgetPagedTables() = 0;
    // The transitions of the view's editor; a host without table views of its own holds
    // nothing unaccepted and agrees to every one.
    // Some table holds input the document has not accepted, a stored draft included.
    virtual bool hasUnacceptedTableInput() const { return false; }
    // Freezes every table view for an editor transition of the controller; false when one
    // refused, after all were asked.
    virtual bool suspendInputForTransition(EditorDocumentController &) { return true; }
    // Thaws what a refused suspension froze, while the transition's lease is still held.
    virtual void rollBackInputSuspension(EditorDocumentController &) {}
    // Thaws every table view; false when one refused, after all were asked.
    virtual bool resumeInputAfterTransition(EditorDocumentController &) { return true; }
};

} // namespace orvel
