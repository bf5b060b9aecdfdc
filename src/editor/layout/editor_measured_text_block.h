#pragma once

#include "editor/layout/editor_flow_block.h"
#include "editor/layout/editor_page_plan.h"
#include "editor/layout/editor_visual_line.h"

#include <QList>
#include <QPointF>
#include <QRectF>

namespace orvel {

class EditorTextParagraph;
struct EditorTextPosition;

// The part of a text row that one page shows: the text range of its lines and the
// canvas point at which the row's whole text layout is painted so that those lines land
// inside the fragment's rectangle.
struct EditorTextPageFragment {
    EditorPageFragment fragment;
    EditorTextRange range;
    QPointF origin;

    bool operator==(const EditorTextPageFragment &other) const = default;
};

// One text row measured for pagination: its visual lines (y = 0 at the first line's
// top) and the flow block that may break after every line that allows a page break.
class EditorMeasuredTextBlock {
public:
    // `topInset` is the text's top inside the row, `leftInset` the text's x from the
    // page body's left edge, `bottomInset` the row's space below the last line.
    // ArgumentError for a negative or non-finite inset or no lines; the flow block's
    // own checks throw EditorPagePlanInputException for inconsistent lines.
    static EditorMeasuredTextBlock fromVisualLines(int key, const QList<EditorVisualLine> &visualLines,
                                                   double topInset, double leftInset, double bottomInset);

    const EditorFlowBlock &flowBlock() const { return _flowBlock; }
    const QList<EditorVisualLine> &lines() const { return _lines; }
    double topInset() const { return _topInset; }
    double leftInset() const { return _leftInset; }

    // One text fragment per page fragment of this block in `plan`, in page order.
    QList<EditorTextPageFragment> fragments(const EditorPagePlan &plan) const;

    // The first line whose bottom lies below y, and the first whose bottom reaches y,
    // within a hair; both answer the last line when none does.
    qsizetype firstLineEndingAfter(double y) const;
    qsizetype firstLineEndingAtLeast(double y) const;

    // The end of the last line's range: the length of the text the lines cover.
    int textLength() const;

    // The position under a point (x from the pages' left edge, canvas y) among the lines
    // that the point's own page shows, so a point in a gap or margin lands on the nearest
    // shown line. `paragraph` is the row's paragraph these lines were measured from.
    // ArgumentError "Canvas point belongs to another text flow block." when the point's
    // nearest fragment is not one of this block's.
    EditorTextPosition hitTest(QPointF point, const EditorTextParagraph &paragraph, const EditorPagePlan &plan) const;
    // The caret of a position within the row, x from the pages' left edge, drawn on the
    // page where its vertical centre falls. ArgumentError "Invalid text position or caret
    // width." for an offset outside [0, textLength()].
    QRectF caretRect(const EditorTextParagraph &paragraph, const EditorPagePlan &plan,
                     EditorTextPosition position) const;

private:
    EditorMeasuredTextBlock(EditorFlowBlock flowBlock, QList<EditorVisualLine> lines, double topInset,
                            double leftInset);

    EditorFlowBlock _flowBlock;
    QList<EditorVisualLine> _lines;
    double _topInset;
    double _leftInset;
};

} // namespace orvel
