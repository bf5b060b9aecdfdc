#pragma once

#include "editor/layout/editor_page_geometry.h"
#include "editor/layout/editor_page_plan.h"
#include "editor/layout/editor_text_paragraph.h"
#include "editor/layout/editor_text_span.h"
#include "editor/layout/editor_visual_line.h"
#include "editor/pdf/creator_document_pdf_page.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace orvel {

class EditorCellTextLayout;
class EditorMeasuredTableLayout;
struct EditorTableCellLayout;

namespace detail {

// The three lists of one PDF page while a column is projected onto it.
struct CreatorDocumentPdfPageContent {
    QList<CreatorDocumentPdfTextRun> textRuns;
    QList<CreatorDocumentPdfVectorLine> lines;
    QList<CreatorDocumentPdfVectorRect> rectangles;

    CreatorDocumentPdfPage freeze() const { return CreatorDocumentPdfPage(textRuns, lines, rectangles); }
};

// What a visual line was measured from: the styled text, the plain text its offsets count in,
// and the selection boxes of a range of it, in the measured text's own coordinates.
struct CreatorDocumentPdfMeasuredText {
    const EditorTextSpan &span;
    const QString &plainText;
    std::function<QList<EditorTextBox>(int start, int end)> boxes;
};

CreatorDocumentPdfMeasuredText creatorDocumentPdfMeasuredText(const EditorTextParagraph &paragraph);
CreatorDocumentPdfMeasuredText creatorDocumentPdfMeasuredText(const EditorCellTextLayout &cell);

// Where a measured line lands on its page: a point (x, y) of the measured text is drawn at
// (x + xOrigin, y + yOffset) in page coordinates; runs may reach 1.25 px beyond `body`.
struct CreatorDocumentPdfLinePlacement {
    QRectF body;
    double xOrigin = 0;
    double yOffset = 0;
    std::optional<QRectF> clipBounds{}; // the table cell the line belongs to
};

// Adds one run per style slice of `range` (its trailing line breaks left out) of one visual
// line. PdfUnsupportedContentError for right-to-left text and for a slice the measurement
// splits into several boxes on the line; StateError for a slice without a box, a run or a cell
// clip outside the body, and styled text whose slices are not the measured plain text.
void appendCreatorDocumentPdfTextLine(QList<CreatorDocumentPdfTextRun> &runs, const EditorVisualLine &line,
                                      EditorTextRange range, const CreatorDocumentPdfMeasuredText &text,
                                      const CreatorDocumentPdfLinePlacement &placement);

// StateError "A table-cell clip escaped its physical PDF page body: …" unless `cell` is finite,
// has an area and lies within `body` grown by 1.25 on every side.
void validateCreatorDocumentPdfCellClip(const QRectF &cell, const QRectF &body);

// The page body in page coordinates.
QRectF creatorDocumentPdfPageBody(const EditorPageGeometry &geometry);

// A cell's text laid out again exactly as the table measured it. StateError "A table cell
// diverged from the shared measured line plan." when its lines come out otherwise.
std::unique_ptr<EditorCellTextLayout> creatorDocumentPdfCellTextLayout(const EditorTableCellLayout &cell);

// The cell grounds, quote bars, text and grid of one measured table on the pages of `plan`.
void appendCreatorDocumentPdfTable(QList<CreatorDocumentPdfPageContent> &pages, const EditorMeasuredTableLayout &table,
                                   const EditorPagePlan &plan);

} // namespace detail
} // namespace orvel
