/*
 * Turns a tree of styled spans into placed lines with one QTextLayout and answers caret, box,
 * hit-test and boundary queries from them. layout() flattens the spans into Qt format ranges and a
 * matching list of run metrics, lets Qt break the lines, then works out the line heights itself
 * and places each line by its baseline. Offsets are UTF-16 code units and mean the same in the
 * plain text, the runs and Qt's lines, so every step must keep the text's length. The queries
 * first check that a layout exists.
 */
#include "editor/layout/editor_text_paragraph.h"

#include "core/errors/errors.h"
#include "editor/layout/editor_font_metrics_memo.h"

#include <QGlyphRun>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace orvel {
namespace detail {

// The vertical metrics one run contributes to a line: its font's own, or with a line
// height multiplier that height shared out in the proportions of ascent and descent.
struct RunMetrics {
    int start = 0;
    int end = 0;
    double ascent = 0;
    double descent = 0;
    bool forcedHeight = false;
};

// The multiplier applies to the font's pixel size. With 20 pixels, a height of 1.5, ascent 18 and
// descent 6, the line height is 30 and the scale 30 / 24 = 1.25, giving 22.5 and 7.5.
RunMetrics runMetricsFor(const QFont &font, const EditorTextStyle &resolved, int start, int end)
{
    const EditorFontVerticalMetrics metrics = editorFontVerticalMetrics(font);
    RunMetrics run{start, end, metrics.ascent, metrics.descent, false};
    if (resolved.height && *resolved.height > 0 && run.ascent + run.descent > 0) {
        const double lineHeight = *resolved.height * font.pixelSize();
        const double scale = lineHeight / (run.ascent + run.descent);
        run.ascent *= scale;
        run.descent *= scale;
        // Tells layout() to keep this height even where a glyph reaches further.
        run.forcedHeight = true;
    }
    return run;
}

} // namespace detail

using detail::RunMetrics;
using detail::runMetricsFor;

namespace {

// Wide enough for any line of a document, small enough for Qt's 26.6 fixed-point widths.
constexpr double kUnboundedLineWidth = 1.0e6;

// Judges each code unit by itself, so CR LF counts as two breaks.
bool isHardBreak(QChar unit)
{
    const char16_t c = unit.unicode();
    return c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029;
}

// Justify counts as not left-aligned, so an unbounded layout narrows its lines to the widest one
// for it as well.
bool alignsToLeftEdge(const EditorParagraphOptions &options)
{
    const bool ltr = options.direction == Qt::LeftToRight;
    return options.align == EditorTextAlign::left || (ltr && options.align == EditorTextAlign::start) ||
           (!ltr && options.align == EditorTextAlign::end);
}

} // namespace

Qt::Alignment editorQtAlignment(EditorTextAlign align)
{
    switch (align) {
    case EditorTextAlign::left:
        // Without AlignAbsolute Qt mirrors left and right in right-to-left text.
        return Qt::AlignLeft | Qt::AlignAbsolute;
    case EditorTextAlign::right:
        return Qt::AlignRight | Qt::AlignAbsolute;
    case EditorTextAlign::center:
        return Qt::AlignHCenter;
    case EditorTextAlign::justify:
        return Qt::AlignJustify;
    case EditorTextAlign::start:
        return Qt::AlignLeading;
    case EditorTextAlign::end:
        return Qt::AlignTrailing;
    }
    return Qt::AlignLeft;
}

// The result of one layout() call. Entry i of metrics, tops and heights describes line i of the Qt
// layout, so the three lists must grow together.
struct EditorTextParagraph::Layout {
    QTextLayout text;
    QList<RunMetrics> runs;
    RunMetrics base;
    QList<EditorLineMetrics> metrics;
    QList<double> tops;
    QList<double> heights;
    double width = 0;
    double height = 0;
    bool exceededMaxLines = false;
    // No glyph of a left-to-right paragraph without right-to-left characters can run right to
    // left, so its boxes need not ask Qt for glyph runs (each built under Qt's shared font lock).
    bool leftToRightOnly = false;
    // Mutable because the const maxIntrinsicWidth() fills it on first request; an unbounded layout
    // has it from the start.
    mutable std::optional<double> maxIntrinsicWidth;
};

// The text is read from _span, since the parameter has been moved from by then; this relies on
// _span being declared before _text.
EditorTextParagraph::EditorTextParagraph(EditorTextSpan span, EditorParagraphOptions options)
    : _span(std::move(span)), _options(options), _text(_span.toPlainText())
{
}

// Defaulted here rather than in the header because unique_ptr needs the complete Layout to delete
// it.
EditorTextParagraph::~EditorTextParagraph() = default;
EditorTextParagraph::EditorTextParagraph(EditorTextParagraph &&) noexcept = default;
EditorTextParagraph &EditorTextParagraph::operator=(EditorTextParagraph &&) noexcept = default;

namespace {

struct Styled {
    QList<QTextLayout::FormatRange> formats;
    QList<RunMetrics> runs;
};

// Walks the tree in the order of toPlainText(), with one running offset shared by all levels, so
// the ranges line up with the plain text. A span "ab" with a child "cd" gives [0, 2) and [2, 4).
// Spans without text add no range but still pass their style on.
void collectRuns(const EditorTextSpan &span, const EditorTextStyle &inherited, double textScale, int &offset,
                 Styled &into)
{
    const EditorTextStyle resolved = inherited.mergedWith(span.style);
    if (!span.text.isEmpty()) {
        const QFont font = editorFontFor(resolved, textScale);
        QTextCharFormat format;
        format.setFont(font);
        format.setForeground(QColor::fromRgba(resolved.color.value_or(0xFF000000u)));
        if (resolved.background)
            format.setBackground(QColor::fromRgba(*resolved.background));
        const int length = static_cast<int>(span.text.size());
        into.formats.append({offset, length, format});
        into.runs.append(runMetricsFor(font, resolved, offset, offset + length));
        offset += length;
    }
    for (const EditorTextSpan &child : span.children)
        collectRuns(child, resolved, textScale, offset, into);
}

// Whether a character of `text` can put text at a right-to-left level of the bidirectional
// algorithm in a left-to-right paragraph: a right-to-left letter, or an embedding, override or
// isolate that opens right to left (Arabic digits alone rise to an even level).
bool mayRunRightToLeft(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t codePoint = text[i].unicode();
        // Joins a surrogate pair before the lookup, as right-to-left letters outside the basic
        // plane show their direction only as a whole code point.
        if (QChar::isHighSurrogate(codePoint) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        switch (QChar::direction(codePoint)) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirRLI:
            return true;
        default:
            break;
        }
    }
    return false;
}

// Qt breaks lines at U+2028 only; the other hard breaks become it, one unit for one.
QString layoutText(const QString &text)
{
    // Works on a copy: the original breaks stay in the paragraph's text, and equal length keeps
    // the offsets valid.
    QString mapped = text;
    for (QChar &unit : mapped)
        if (isHardBreak(unit))
            unit = QChar(0x2028);
    return mapped;
}

// Breaks `layout` at `lineWidth` without positioning; returns the widest natural width.
double breakLines(QTextLayout &layout, double lineWidth, std::optional<int> maxLines)
{
    double widest = 0;
    layout.beginLayout();
    int count = 0;
    while (!maxLines || count < *maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // Qt fills a line only when it gets its width, so the natural width has to be read after
        // this.
        line.setLineWidth(lineWidth);
        widest = std::max(widest, line.naturalTextWidth());
        ++count;
    }
    layout.endLayout();
    return widest;
}

} // namespace

void EditorTextParagraph::layout(double maxWidth)
{
    if (_disposed)
        throw StateError(u"EditorTextParagraph is disposed."_s);
    // Built apart and installed at the very end, so an exception on the way leaves the previous
    // lines in place.
    auto laid = std::make_unique<Layout>();
    const EditorTextStyle rootStyle = defaultEditorTextStyle();
    Styled styled;
    int offset = 0;
    collectRuns(_span, rootStyle, _options.textScale, offset, styled);
    // The base is the root span's style even if that span has no text of its own; it sizes empty
    // text and the preferred line height.
    const EditorTextStyle baseStyle = rootStyle.mergedWith(_span.style);
    const QFont baseFont = editorFontFor(baseStyle, _options.textScale);
    laid->base = runMetricsFor(baseFont, baseStyle, 0, 0);
    laid->runs = std::move(styled.runs);

    laid->text.setText(layoutText(_text));
    laid->leftToRightOnly = _options.direction == Qt::LeftToRight && !mayRunRightToLeft(_text);
    laid->text.setFont(baseFont);
    laid->text.setFormats(styled.formats);
    laid->text.setCacheEnabled(true);
    QTextOption option(editorQtAlignment(_options.align));
    option.setTextDirection(_options.direction);
    // A word wider than the line is broken inside rather than left to overflow.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setUseDesignMetrics(true);
    laid->text.setTextOption(option);

    // NaN counts as unbounded too, and a negative width becomes 0.
    const bool bounded = std::isfinite(maxWidth);
    double lineWidth = bounded ? std::max(0.0, maxWidth) : kUnboundedLineWidth;
    if (!bounded) {
        // Unbounded: as wide as the widest line, which alignment is then measured against.
        const double widest = breakLines(laid->text, kUnboundedLineWidth, _options.maxLines);
        laid->maxIntrinsicWidth = widest;
        // Other alignments would push the text to the far side of the huge width: a 120 wide line
        // aligned right would start at 999880.
        if (!alignsToLeftEdge(_options))
            lineWidth = widest;
        laid->width = widest;
    } else {
        laid->width = lineWidth;
    }

    // Starts the line breaking over, dropping any lines of the measuring pass.
    laid->text.beginLayout();
    double y = 0;
    while (!_options.maxLines || laid->text.lineCount() < *_options.maxLines) {
        QTextLine line = laid->text.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(lineWidth);
        const int start = line.textStart();
        const int end = start + line.textLength();
        double ascent = 0;
        double descent = 0;
        bool forced = false;
        // The line takes the largest ascent and the largest descent among the runs it overlaps,
        // even from different runs: 18/4 and 14/6 give 18 and 6. One run with a forced height
        // makes the whole line forced.
        for (const RunMetrics &run : laid->runs)
            if (run.start < std::max(end, start + 1) && start < run.end) {
                ascent = std::max(ascent, run.ascent);
                descent = std::max(descent, run.descent);
                forced = forced || run.forcedHeight;
            }
        if (ascent == 0 && descent == 0) {
            // An empty line (the one after a final break, or an empty text) takes the
            // metrics of the text before it.
            const RunMetrics *before = &laid->base;
            // Runs are in text order, so the last match is the nearest one before the line. For
            // "ab\n" the empty line starts at 3 and takes the metrics of the run [0, 3).
            for (const RunMetrics &run : laid->runs)
                if (run.start < std::max(start, 1))
                    before = &run;
            ascent = before->ascent;
            descent = before->descent;
            forced = before->forcedHeight;
        }
        if (!forced) {
            // Glyphs from a fallback font may reach further than the styled fonts.
            ascent = std::max(ascent, line.ascent());
            descent = std::max(descent, line.descent());
        }
        const double baseline = y + ascent;
        // Qt positions a line by its top and draws the baseline line.ascent() below it. With y 40,
        // ascent 18 and a Qt ascent of 15, the baseline is 58 and the line goes to 43.
        line.setPosition(QPointF(0, baseline - line.ascent()));
        // The length test keeps at() from reading before the start of an empty text.
        const bool hardBreak = end > start && isHardBreak(_text.at(end - 1));
        const QRectF natural = line.naturalTextRect();
        laid->metrics.append({start, end, hardBreak, ascent, descent, ascent + descent, baseline, natural.left(),
                              line.naturalTextWidth()});
        laid->tops.append(y);
        laid->heights.append(ascent + descent);
        y += ascent + descent;
    }
    laid->text.endLayout();
    const int lineCount = laid->text.lineCount();
    if (lineCount > 0) {
        const QTextLine last = laid->text.lineAt(lineCount - 1);
        // Only leftover text counts: "a\n" with one line allowed is used up, so the flag stays
        // false.
        laid->exceededMaxLines = _options.maxLines && last.textStart() + last.textLength() < _text.size();
    }
    laid->height = y;
    _layout = std::move(laid);
}

void EditorTextParagraph::_checkLaidOut() const
{
    // Tested first because dispose() also drops the layout, and the other message would then hide
    // the real cause.
    if (_disposed)
        throw StateError(u"EditorTextParagraph is disposed."_s);
    if (!_layout)
        throw StateError(u"EditorTextParagraph is not laid out."_s);
}

double EditorTextParagraph::width() const
{
    _checkLaidOut();
    return _layout->width;
}

double EditorTextParagraph::height() const
{
    _checkLaidOut();
    return _text.isEmpty() ? preferredLineHeight() : _layout->height;
}

double EditorTextParagraph::maxIntrinsicWidth() const
{
    _checkLaidOut();
    if (!_layout->maxIntrinsicWidth) {
        // Measures in a separate layout, so the lines already placed are not disturbed.
        QTextLayout probe(_layout->text.text(), _layout->text.font());
        probe.setFormats(_layout->text.formats());
        probe.setTextOption(_layout->text.textOption());
        _layout->maxIntrinsicWidth = breakLines(probe, kUnboundedLineWidth, std::nullopt);
    }
    return *_layout->maxIntrinsicWidth;
}

double EditorTextParagraph::preferredLineHeight() const
{
    _checkLaidOut();
    return _layout->base.ascent + _layout->base.descent;
}

double EditorTextParagraph::alphabeticBaseline() const
{
    _checkLaidOut();
    return _layout->metrics.isEmpty() ? _layout->base.ascent : _layout->metrics.first().baseline;
}

const QList<EditorLineMetrics> &EditorTextParagraph::lineMetrics() const
{
    _checkLaidOut();
    // Gives the returned reference something lasting to point at. The line Qt makes for an empty
    // text stays hidden from callers, while the caret queries still use it.
    static const QList<EditorLineMetrics> none;
    return _text.isEmpty() ? none : _layout->metrics;
}

bool EditorTextParagraph::didExceedMaxLines() const
{
    _checkLaidOut();
    return _layout->exceededMaxLines;
}

int EditorTextParagraph::_lineIndexFor(EditorTextPosition position) const
{
    const QList<EditorLineMetrics> &lines = _layout->metrics;
    const int offset = std::clamp(position.offset, 0, static_cast<int>(_text.size()));
    for (int i = 0; i < lines.size(); ++i) {
        const EditorLineMetrics &line = lines[i];
        if (offset < line.endOffset)
            return i;
        // The end of a soft-wrapped line: upstream stays on it, downstream goes on.
        if (offset == line.endOffset && !line.hardBreak &&
            (position.affinity == EditorTextAffinity::upstream || i + 1 == lines.size()))
            return i;
    }
    return static_cast<int>(lines.size()) - 1;
}

// A y above the text gives the first line, one below it the last, and a shared edge the lower
// line.
int EditorTextParagraph::_lineIndexAtY(double y) const
{
    const int count = static_cast<int>(_layout->tops.size());
    for (int i = 0; i < count; ++i)
        if (y < _layout->tops[i] + _layout->heights[i])
            return i;
    return count - 1;
}

QPointF EditorTextParagraph::caretOffset(EditorTextPosition position) const
{
    _checkLaidOut();
    const int index = _lineIndexFor(position);
    const int offset = std::clamp(position.offset, 0, static_cast<int>(_text.size()));
    // The y comes from tops, not from Qt's line, whose own top differs when the line height was
    // changed.
    return {_layout->text.lineAt(index).cursorToX(offset), _layout->tops[index]};
}

double EditorTextParagraph::fullCaretHeight(EditorTextPosition position) const
{
    _checkLaidOut();
    return _layout->heights[_lineIndexFor(position)];
}

QList<EditorTextBox> EditorTextParagraph::boxesForRange(int start, int end) const
{
    _checkLaidOut();
    QList<EditorTextBox> boxes;
    start = std::clamp(start, 0, static_cast<int>(_text.size()));
    end = std::clamp(end, 0, static_cast<int>(_text.size()));
    for (int i = 0; i < _layout->metrics.size() && start < end; ++i) {
        const EditorLineMetrics &metrics = _layout->metrics[i];
        // The break itself gets no box, so a line holding nothing else yields none.
        const int contentEnd = metrics.hardBreak ? metrics.endOffset - 1 : metrics.endOffset;
        const int from = std::max(start, metrics.startOffset);
        const int to = std::min(end, contentEnd);
        if (from >= to)
            continue;
        const QTextLine line = _layout->text.lineAt(i);
        const double x1 = line.cursorToX(from);
        const double x2 = line.cursorToX(to);
        Qt::LayoutDirection direction = Qt::LeftToRight;
        // A single right-to-left run marks the whole box as right to left.
        if (!_layout->leftToRightOnly)
            for (const QGlyphRun &run : line.glyphRuns(from, to - from))
                if (run.isRightToLeft())
                    direction = Qt::RightToLeft;
        // In right-to-left text the end can lie left of the start, hence the minimum and the
        // absolute value.
        boxes.append({QRectF(std::min(x1, x2), _layout->tops[i], std::abs(x2 - x1), _layout->heights[i]), direction});
    }
    return boxes;
}

EditorTextPosition EditorTextParagraph::positionForOffset(QPointF point) const
{
    _checkLaidOut();
    const int index = _lineIndexAtY(point.y());
    const EditorLineMetrics &metrics = _layout->metrics[index];
    const QTextLine line = _layout->text.lineAt(index);
    // Stops before the hard break, because the offset after it belongs to the next line.
    const int lastOffset = metrics.hardBreak ? metrics.endOffset - 1 : metrics.endOffset;
    int offset = line.xToCursor(point.x(), QTextLine::CursorBetweenCharacters);
    // Qt stops before the blanks a line wraps after; a point beyond them is the line's end.
    if (_options.direction == Qt::LeftToRight && point.x() >= line.cursorToX(lastOffset))
        offset = lastOffset;
    offset = std::clamp(offset, metrics.startOffset, lastOffset);
    // A point past the end of a wrapped line gets upstream affinity, so _lineIndexFor() finds the
    // same line again instead of the next.
    const bool softEnd = offset == metrics.endOffset && !metrics.hardBreak && index + 1 < _layout->metrics.size();
    return {offset, softEnd ? EditorTextAffinity::upstream : EditorTextAffinity::downstream};
}

EditorTextRange EditorTextParagraph::wordBoundary(EditorTextPosition position) const
{
    _checkLaidOut();
    const int length = static_cast<int>(_text.size());
    if (length == 0)
        return {0, 0};
    // A position at the end of the text takes the last unit: in "hello world", 11 becomes 10 and
    // the result is [6, 11).
    const int unit = std::clamp(position.offset, 0, length - 1);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, _text);
    finder.setPosition(unit);
    // A unit that already starts a word must stay, as stepping back would select the word before
    // it.
    const int start = finder.isAtBoundary() ? unit : static_cast<int>(finder.toPreviousBoundary());
    finder.setPosition(std::max(start, 0));
    const qsizetype end = finder.toNextBoundary();
    return {std::max(start, 0), end < 0 ? length : static_cast<int>(end)};
}

// A soft-wrapped line keeps the blanks it wraps after; only a hard break is left out.
EditorTextRange EditorTextParagraph::lineBoundary(EditorTextPosition position) const
{
    _checkLaidOut();
    const EditorLineMetrics &line = _layout->metrics[_lineIndexFor(position)];
    return {line.startOffset, line.hardBreak ? line.endOffset - 1 : line.endOffset};
}

void EditorTextParagraph::paint(QPainter &painter, QPointF offset) const
{
    _checkLaidOut();
    _layout->text.draw(&painter, offset);
}

// The flag outlives the layout, so a later layout() throws instead of bringing the paragraph back;
// the plain text and spans stay readable.
void EditorTextParagraph::dispose()
{
    _layout.reset();
    _disposed = true;
}

} // namespace orvel
