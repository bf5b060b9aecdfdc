/*
 * Turns one visual line of measured editor text into PDF text runs. The span tree is flattened
 * into styled slices with offsets into the plain text, each slice is cut to the line, its measured
 * box is looked up by the same offsets, and that box is moved into page coordinates. Inconsistent
 * geometry ends in StateError, and layouts that a run cannot express end in
 * PdfUnsupportedContentError. Runs are appended slice by slice, so a throw can leave earlier runs
 * of the same line in the caller's list.
 */
#include "core/errors/errors.h"
#include "editor/layout/editor_cell_text_layout.h"
#include "editor/layout/editor_layout_number.h"
#include "editor/pdf/creator_document_pdf_font_face.h"
#include "editor/pdf/creator_document_pdf_glyph_coverage.h"
#include "editor/pdf/creator_document_pdf_projection_detail.h"
#include "editor/pdf/pdf_unsupported_content_error.h"
#include "editor/viewport/editor_paged_viewport_layout.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace orvel::detail {
namespace {

// How far measured geometry may reach past the page body and still be printed.
constexpr double kBodyAllowance = 1.25;
constexpr QRgb kDefaultTextColor = 0xFF171717;
constexpr double kDefaultFontSize = 14;

// One piece of the styled text with its fully merged style; offsets into its plain text.
struct PdfTextSlice {
    int start = 0;
    int end = 0;
    EditorTextStyle style;
};

void flattenInto(const EditorTextSpan &span, const EditorTextStyle &inherited, QList<PdfTextSlice> &slices,
                 int &offset)
{
    const EditorTextStyle style = inherited.mergedWith(span.style);
    if (!span.text.isEmpty()) {
        const int end = offset + static_cast<int>(span.text.size());
        slices.append({offset, end, style});
        offset = end;
    }
    for (const EditorTextSpan &child : span.children)
        flattenInto(child, style, slices, offset);
}

// Trims from the end and stops at `start`, so "ab\n" over 0..3 gives 2 and a range of breaks alone
// gives `start`. `start` must not exceed the text's size, because std::clamp needs ordered limits.
int withoutTrailingLineBreaks(const QString &text, int start, int end)
{
    end = std::clamp(end, start, static_cast<int>(text.size()));
    while (end > start && isCreatorDocumentPdfLineBreak(text[end - 1].unicode()))
        --end;
    return end;
}

bool onlyLineBreaks(const QString &text, int start, int end)
{
    for (int i = start; i < end; ++i)
        if (!isCreatorDocumentPdfLineBreak(text[i].unicode()))
            return false;
    return true;
}

bool isFiniteRect(const QRectF &rect)
{
    return std::isfinite(rect.left()) && std::isfinite(rect.top()) && std::isfinite(rect.right()) &&
           std::isfinite(rect.bottom());
}

// Grows all four sides by the allowance: a body whose left edge is at 96 accepts geometry from
// 94.75 on.
QRectF grownBody(const QRectF &body)
{
    return body.adjusted(-kBodyAllowance, -kBodyAllowance, kBodyAllowance, kBodyAllowance);
}

// Shared edges count as inside.
bool liesWithin(const QRectF &inner, const QRectF &outer)
{
    return inner.left() >= outer.left() && inner.top() >= outer.top() && inner.right() <= outer.right() &&
           inner.bottom() <= outer.bottom();
}

CreatorDocumentPdfTextRun runFor(const QString &text, const QRectF &bounds, double baseline,
                                 const std::optional<QRectF> &clipBounds, const EditorTextStyle &style)
{
    // The decoration is a set of bits, so underline and strike-through can both be on; an unset
    // decoration gives neither.
    const int decoration = style.decoration.value_or(0);
    return {.text = text,
            .x = bounds.left(),
            .baseline = baseline,
            .bounds = bounds,
            .clipBounds = clipBounds,
            .fontFace = creatorDocumentPdfFontFaceForStyle(style),
            .fontSize = std::abs(style.fontSize.value_or(kDefaultFontSize)),
            .color = style.color.value_or(kDefaultTextColor),
            .backgroundColor = style.background,
            .underline = (decoration & int(EditorTextDecoration::underline)) != 0,
            .strikeThrough = (decoration & int(EditorTextDecoration::lineThrough)) != 0,
            // The editor's styles carry no thickness of their own.
            .decorationThickness = 1};
}

} // namespace

CreatorDocumentPdfMeasuredText creatorDocumentPdfMeasuredText(const EditorTextParagraph &paragraph)
{
    // The box lookup keeps a reference to `paragraph`, so the paragraph must outlive the returned
    // value.
    return {paragraph.span(), paragraph.plainText(),
            [&paragraph](int start, int end) { return paragraph.boxesForRange(start, end); }};
}

CreatorDocumentPdfMeasuredText creatorDocumentPdfMeasuredText(const EditorCellTextLayout &cell)
{
    // As with the paragraph, the lookup refers to `cell` itself, which has to stay alive while the
    // result is used.
    return {cell.textSpan(), cell.text(),
            [&cell](int start, int end) { return cell.getBoxesForSelection(start, end); }};
}

QRectF creatorDocumentPdfPageBody(const EditorPageGeometry &geometry)
{
    return QRectF(QPointF(geometry.marginLeft(), geometry.marginTop()),
                  QPointF(geometry.pageWidth() - geometry.marginRight(),
                          geometry.pageHeight() - geometry.marginBottom()));
}

void validateCreatorDocumentPdfCellClip(const QRectF &cell, const QRectF &body)
{
    const QRectF allowed = grownBody(body);
    // A clip with no width or height is refused as well: nothing is drawn outside the clip, so
    // such a cell would hide its text without any error.
    if (!isFiniteRect(cell) || !(cell.width() > 0) || !(cell.height() > 0) || !liesWithin(cell, allowed))
        throw StateError(u"A table-cell clip escaped its physical PDF page body: "_s + editorLayoutRect(cell) +
                         u" outside "_s + editorLayoutRect(allowed) + u"."_s);
}

void appendCreatorDocumentPdfTextLine(QList<CreatorDocumentPdfTextRun> &runs, const EditorVisualLine &line,
                                      EditorTextRange range, const CreatorDocumentPdfMeasuredText &text,
                                      const CreatorDocumentPdfLinePlacement &placement)
{
    QList<PdfTextSlice> slices;
    int length = 0;
    flattenInto(text.span, EditorPagedViewportLayout::documentTextStyle(), slices, length);
    // Slice offsets are used to index the plain text and to ask for boxes. If the two lengths
    // differed, styles and geometry would land on the wrong characters.
    if (length != text.plainText.size())
        throw StateError(u"The measured rich-text source ranges do not agree."_s);

    const int lineStart = range.start;
    const int lineEnd = withoutTrailingLineBreaks(text.plainText, lineStart, range.end);
    // An empty line, or one holding nothing but line breaks, adds no run and is not an error.
    if (lineEnd <= lineStart)
        return;
    const QRectF allowed = grownBody(placement.body);
    for (const PdfTextSlice &slice : std::as_const(slices)) {
        const int start = std::max(slice.start, lineStart);
        const int end = std::min(slice.end, lineEnd);
        if (start >= end)
            continue;
        QList<EditorTextBox> boxes = text.boxes(start, end);
        // The lookup may return boxes of neighbouring lines, so those that do not overlap this
        // line are dropped. This happens before the placement shift, in the line's own
        // coordinates. Overlap is strict: for a line from 20 to 40, a box from 0 to 20 only
        // touches it and goes.
        boxes.removeIf([&line](const EditorTextBox &box) {
            return !(box.rect.bottom() > line.top && box.rect.top() < line.bottom);
        });
        if (boxes.isEmpty()) {
            // Only trailing breaks were trimmed above, so a slice can still consist of breaks
            // inside the line. It has nothing to draw, whereas visible text without a box means
            // that the measurement and the text disagree.
            if (onlyLineBreaks(text.plainText, start, end))
                continue;
            throw StateError(u"A rich-text segment has no measured PDF geometry."_s);
        }
        if (std::any_of(boxes.cbegin(), boxes.cend(),
                        [](const EditorTextBox &box) { return box.direction == Qt::RightToLeft; }))
            throw PdfUnsupportedContentError(u"PDF aktarımı şu anda sağdan sola metin şekillendirmesini desteklemiyor."_s);
        // A run has a single box and a single starting x, so text that was measured in several
        // pieces on one line cannot be expressed by it.
        if (boxes.size() > 1)
            throw PdfUnsupportedContentError(u"Tek bir görsel satırda bölünmüş metin şekillendirmesi desteklenmiyor."_s);

        const QRectF &box = boxes.first().rect;
        const QRectF bounds(QPointF(box.left() + placement.xOrigin, box.top() + placement.yOffset),
                            QPointF(box.right() + placement.xOrigin, box.bottom() + placement.yOffset));
        // Checked after the shift, because the body is given in page coordinates.
        if (!isFiniteRect(bounds) || !liesWithin(bounds, allowed))
            throw StateError(u"A measured text run escaped its physical PDF page body: "_s + editorLayoutRect(bounds) +
                             u" outside "_s + editorLayoutRect(allowed) + u"."_s);
        // Pass the plain body, not `allowed`: the callee adds the allowance itself, and it would
        // otherwise count twice.
        if (placement.clipBounds)
            validateCreatorDocumentPdfCellClip(*placement.clipBounds, placement.body);
        // The baseline comes from the line and not from the box, so runs of different font sizes
        // on one line stand on the same baseline.
        runs.append(runFor(text.plainText.mid(start, end - start), bounds, line.baseline + placement.yOffset,
                           placement.clipBounds, slice.style));
    }
}

} // namespace orvel::detail
