/*
 * Cuts text at its line feeds and lays each paragraph out as a body segment, with a segment of its
 * own for a typed prefix. The constructor checks the input, builds the Source and then runs
 * _layOutParagraph down the text, which appends to _segments and _lines while y carries the
 * running height. A CellVisualLine stores segment indexes and offsets, and these tie the two
 * coordinate systems together. Caret, hit-test, selection and word queries find a line, pick its
 * prefix or body segment, ask that segment in local offsets and shift the answer back. After
 * dispose() these queries and painting throw.
 */
#include "editor/layout/cell_paragraph_layout.h"

#include "editor/controller/editor_text_algorithms.h"
#include "editor/layout/cell_layout_errors.h"

#include <QPainter>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

const QRegularExpression &prefixPattern()
{
    // The trailing spaces belong to the prefix and count in its width: "12.  x" gives a prefix of
    // 5 units, while "-x" gives none.
    static const QRegularExpression pattern(u"^(?:[•-]|[0-9]+\\.) +"_s);
    return pattern;
}

// Refuses text with half a surrogate pair, since offsets here count UTF-16 units and a lone half
// has no character to belong to.
void validateUtf16(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text.at(i);
        if (unit.isHighSurrogate()) {
            if (i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate())
                throw ArgumentError(u"Unpaired UTF-16 high surrogate."_s);
            // Steps over the low half, which would otherwise be reported as unpaired on the next
            // turn.
            ++i;
        } else if (unit.isLowSurrogate()) {
            throw ArgumentError(u"Unpaired UTF-16 low surrogate."_s);
        }
    }
}

// Counts UTF-16 units over the whole subtree. A span's own text comes before its children, and the
// offset arithmetic in cutSpan and styleAt relies on that order.
int spanLength(const EditorTextSpan &span)
{
    int length = static_cast<int>(span.text.size());
    for (const EditorTextSpan &child : span.children)
        length += spanLength(child);
    return length;
}

// Checks the spans one by one, so a surrogate pair divided between two spans is refused even
// though the joined text would be valid.
void validateSpanTexts(const EditorTextSpan &span)
{
    validateUtf16(span.text);
    for (const EditorTextSpan &child : span.children)
        validateSpanTexts(child);
}

// The part of `span` (whose text starts at `nodeStart`) inside [start, end): its own text
// clipped, the children that take part cut the same way, its own style.
std::optional<EditorTextSpan> cutSpan(const EditorTextSpan &span, int nodeStart, int start, int end)
{
    // Take "ab" with a child "cdef", cut to [1, 4): the node's own text gives "b", the child
    // starts at 2 and gives "cd".
    const int nodeEnd = nodeStart + spanLength(span);
    if (!(nodeStart < end && start < nodeEnd))
        return std::nullopt;
    const int textEnd = nodeStart + static_cast<int>(span.text.size());
    EditorTextSpan cut{.style = span.style};
    const int from = std::max(start, nodeStart);
    const int to = std::min(end, textEnd);
    // When the range begins past the node's own text, the text stays empty but the node is kept,
    // because its style still applies to the children.
    if (from < to)
        cut.text = span.text.mid(from - nodeStart, to - from);
    int childStart = textEnd;
    for (const EditorTextSpan &child : span.children) {
        if (std::optional<EditorTextSpan> part = cutSpan(child, childStart, start, end))
            cut.children.append(std::move(*part));
        childStart += spanLength(child);
    }
    return cut;
}

// Walks down to the child that holds the offset, merging styles on the way. An offset in the
// node's own text, or past its last child, gets the node's merged style.
EditorTextStyle styleAt(const EditorTextSpan &span, int nodeStart, int offset, const EditorTextStyle &inherited)
{
    const EditorTextStyle merged = inherited.mergedWith(span.style);
    int childStart = nodeStart + static_cast<int>(span.text.size());
    for (const EditorTextSpan &child : span.children) {
        const int childEnd = childStart + spanLength(child);
        if (childStart <= offset && offset < childEnd)
            return styleAt(child, childStart, offset, merged);
        childStart = childEnd;
    }
    return merged;
}

bool hasRightToLeftBox(const QList<EditorTextBox> &boxes)
{
    return std::any_of(boxes.begin(), boxes.end(),
                       [](const EditorTextBox &box) { return box.direction == Qt::RightToLeft; });
}

// Left alignment for prefix and body alike lets the prefix width serve as the body's horizontal
// offset.
EditorParagraphOptions segmentOptions(double textScale)
{
    return {.direction = Qt::LeftToRight, .align = EditorTextAlign::left, .textScale = textScale};
}

} // namespace

struct CellParagraphLayout::Segment {
    // Offsets in the whole text. The painter counts from 0 at range.start, so callers subtract
    // that start on the way in and add it on the way out.
    EditorTextRange range;
    EditorTextParagraph painter;
};

// The styled text in a form that can be cut into segments.
struct CellParagraphLayout::Source {
    QString text;
    EditorTextStyle style;
    EditorTextSpan root;
    // Grapheme boundaries as offsets in the whole text. The binary searches below need them
    // ascending and not empty.
    QList<int> boundaries;

    Source(const QString &sourceText, const EditorTextSpan &richText, const EditorTextStyle &baseStyle)
        : text(sourceText), style(baseStyle), root(richText)
    {
        validateUtf16(text);
        validateSpanTexts(root);
        // The lengths are compared first, so the plain text is built only when they agree. Offsets
        // into the string and into the span tree are used interchangeably after this.
        if (spanLength(root) != text.size() || root.toPlainText() != text)
            throw ArgumentError(u"richText plain text must equal the original String."_s);
        boundaries = graphemeBoundaries(text);
    }

    bool isBoundary(int offset) const { return std::binary_search(boundaries.begin(), boundaries.end(), offset); }

    // Finds the first boundary at or after the offset and pairs it with the one before. With
    // boundaries 0, 1, 3, 4, offset 2 gives {1, 3}; offset 3, itself a boundary, also gives {1,
    // 3}.
    std::pair<int, int> neighbourBoundaries(int offset) const
    {
        // The search stops one short of the end, so an offset past the last boundary yields the
        // last one instead of an invalid iterator.
        const auto it = std::lower_bound(boundaries.begin(), boundaries.end() - 1, offset);
        const qsizetype k = it - boundaries.begin();
        return {boundaries[std::max<qsizetype>(k - 1, 0)], boundaries[k]};
    }

    EditorTextSpan slice(int start, int end) const
    {
        // An empty range still needs a style to give its line a height. It takes the style at its
        // start, or of the last character when it starts at the text's end: for "a\n" the empty
        // second paragraph uses the style of offset 1.
        if (start >= end) {
            const int at = text.isEmpty() ? 0 : std::min(start, static_cast<int>(text.size()) - 1);
            return {.style = styleAt(root, 0, at, style)};
        }
        // The base style becomes the outer node, so the cut spans inherit from it just as styleAt
        // merges onto it.
        EditorTextSpan sliced{.style = style};
        if (std::optional<EditorTextSpan> cut = cutSpan(root, 0, start, end))
            sliced.children.append(std::move(*cut));
        return sliced;
    }
};

namespace detail {

// Makes bands that meet without gaps, each ending where the next begins. With ascent 10, descent 4
// and baselines 12 and 32, the first band is 0 to 22 and its centerY is 9; the second starts at
// 22.
QList<CellBand> cellBandsOf(const EditorTextParagraph &paragraph)
{
    const QList<EditorLineMetrics> &metrics = paragraph.lineMetrics();
    QList<CellBand> bands;
    // Without line metrics the paragraph's own height and baseline form the single band, provided
    // the height is positive and the baseline lies within it.
    if (metrics.isEmpty()) {
        const double h = paragraph.height();
        const double b = paragraph.alphabeticBaseline();
        if (!std::isfinite(h) || h <= 0 || !std::isfinite(b) || b < 0 || b > h)
            throw StateError(u"Engine returned no usable empty-paragraph metrics."_s);
        bands.append({.top = 0, .bottom = h, .baseline = b, .centerY = h / 2, .descentBottom = h});
        return bands;
    }
    // How far ascent plus descent is from the line height: 10 and 4 against a height of 16 give 2.
    const auto slackOf = [](const EditorLineMetrics &line) {
        return std::abs(line.ascent + line.descent - line.height);
    };
    for (qsizetype i = 0; i < metrics.size(); ++i) {
        const EditorLineMetrics &line = metrics[i];
        const bool last = i + 1 == metrics.size();
        CellBand band;
        // The first band starts at 0 and the last reaches at least the paragraph's height, so
        // space outside the outer ascent and descent is kept.
        band.top = i == 0 ? 0 : line.baseline - line.ascent;
        band.bottom = last ? std::max(paragraph.height(), line.baseline + line.descent)
                           : metrics[i + 1].baseline - metrics[i + 1].ascent;
        band.baseline = line.baseline;
        band.left = line.left;
        band.width = line.width;
        // The midpoint between ascentTop and descentBottom. It is the height at which lines are
        // probed, well away from the neighbouring lines.
        band.centerY = line.baseline + (line.descent - line.ascent) / 2;
        band.ascentTop = line.baseline - line.ascent;
        band.descentBottom = line.baseline + line.descent;
        // Uses the larger slack of this line and the next, as both meet at the shared edge; the
        // last line has only its own.
        band.leadingSlack = std::max(slackOf(line), last ? 0.0 : slackOf(metrics[i + 1]));
        if (!std::isfinite(band.top) || !std::isfinite(band.bottom) || !std::isfinite(band.baseline) ||
            !(band.top < band.bottom) || band.baseline < band.top || band.baseline > band.bottom)
            throw ArgumentError(u"Unsupported or degenerate line metrics."_s);
        bands.append(band);
    }
    return bands;
}

// Probes the middle of each line after the first and collects where it starts. Two lines starting
// at 0 and 4 in a body of 9 give {0, 4, 9}, one entry more than there are bands.
std::optional<QList<int>> collectCellLineStarts(const QList<CellBand> &bands, int bodyLength,
                                                const std::function<int(QPointF probe)> &lineStartAt,
                                                const std::function<bool(int offset)> &isBoundary)
{
    QList<int> starts{0};
    for (qsizetype i = 1; i < bands.size(); ++i) {
        const CellBand &band = bands[i];
        const double x = band.width == 0 ? band.left : band.left + band.width / 2;
        const int start = lineStartAt(QPointF(x, band.centerY));
        // A start equal to bodyLength passes here, but _layOutParagraph then refuses the empty
        // last line it leads to.
        if (start <= starts.last() || start > bodyLength || !isBoundary(start))
            return std::nullopt;
        starts.append(start);
    }
    starts.append(bodyLength);
    return starts;
}

// Measures graphemes only after the first layout has failed, so ordinary text is shaped once.
QList<int> resolveCellBodyLineStarts(double availableWidth, int contentStart, int paragraphEnd,
                                     const std::function<std::optional<QList<int>>(double maxWidth)> &layOut,
                                     const std::function<double()> &widestGraphemeAdvance)
{
    if (std::optional<QList<int>> starts = layOut(availableWidth))
        return *starts;
    const double widest = widestGraphemeAdvance();
    // A retry makes sense only if some grapheme is too wide for the space. With 10 available and a
    // widest of 14 the body is laid out again at 14; with a widest of 9 the bad split has no such
    // cause and is an error.
    if (!std::isfinite(widest) || widest <= availableWidth)
        throw StateError(u"Engine returned invalid visual line boundaries for contentRange="_s +
                         QString::number(contentStart) + u".."_s + QString::number(paragraphEnd) +
                         u"; no grapheme wider than the available content width can explain the split."_s);
    if (std::optional<QList<int>> starts = layOut(widest))
        return *starts;
    throw StateError(u"Native line boundaries remain invalid after shaping at the widest measured grapheme advance ("_s +
                     formatLayoutDouble(widest) + u")."_s);
}

} // namespace detail

CellParagraphLayout::CellParagraphLayout(const EditorTextSpan &richText, const EditorTextStyle &style,
                                         const QString &text, Qt::LayoutDirection textDirection, double textScale,
                                         double width)
    : _text(text), _width(width), _textScale(textScale)
{
    // The finite test also refuses NaN, which would pass the comparison with 0.
    if (!std::isfinite(width) || width <= 0)
        throw ArgumentError(u"Must be finite and positive."_s, u"width"_s, formatLayoutDouble(width));
    if (textDirection != Qt::LeftToRight)
        throw UnsupportedError(u"This layout supports LTR cells only."_s);
    static const QRegularExpression otherBreaks(u"[\\r\\x{000B}\\x{000C}\\x{0085}\\x{2028}\\x{2029}]"_s);
    if (text.contains(otherBreaks))
        throw ArgumentError(u"Only LF hard breaks are supported."_s);
    static const QRegularExpression bidiControls(u"[\\x{061C}\\x{200E}\\x{200F}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]"_s);
    if (text.contains(bidiControls))
        throw UnsupportedError(u"Explicit bidi controls are not supported."_s);
    // Must exist before the loop, because _layOutParagraph and _segment slice from it.
    _source = std::make_unique<Source>(text, richText, style);

    double y = 0;
    int paragraphStart = 0;
    // Runs at least once, so empty text still gets one line, and "a\n" gets a second, empty
    // paragraph at [2, 2). As a result _lines is not empty once construction succeeds.
    while (true) {
        const qsizetype feed = text.indexOf(u'\n', paragraphStart);
        const int paragraphEnd = feed < 0 ? static_cast<int>(text.size()) : static_cast<int>(feed);
        _layOutParagraph(paragraphStart, paragraphEnd, feed >= 0, y);
        if (feed < 0)
            break;
        paragraphStart = paragraphEnd + 1;
    }
    _height = y;
}

// Defined here because the unique_ptr members need the complete Segment and Source types to
// destroy them.
CellParagraphLayout::~CellParagraphLayout() = default;

// Lays out [start, end) as a new segment and returns its index. Segments are only appended, so
// indexes kept in lines stay valid.
int CellParagraphLayout::_segment(int start, int end, double maxWidth)
{
    // Kept before it is laid out, so that a failure below still releases it with the rest.
    _segments.push_back(std::make_unique<Segment>(
        Segment{{start, end}, EditorTextParagraph(_source->slice(start, end), segmentOptions(_textScale))}));
    EditorTextParagraph &painter = _segments.back()->painter;
    painter.layout(maxWidth);
    // Local offsets map to the source by a plain subtraction, which holds only while the painter's
    // text is the same unit for unit.
    if (painter.plainText() != _text.mid(start, end - start))
        throw StateError(u"A painter changed the source text."_s);
    if (end > start && hasRightToLeftBox(painter.boxesForRange(0, end - start)))
        throw UnsupportedError(u"Resolved RTL runs are not supported."_s);
    return static_cast<int>(_segments.size()) - 1;
}

// On entry y is the top of the paragraph's first line; on return it is the bottom of its last.
void CellParagraphLayout::_layOutParagraph(int paragraphStart, int paragraphEnd, bool endsWithFeed, double &y)
{
    const QString paragraphText = _text.mid(paragraphStart, paragraphEnd - paragraphStart);
    int prefixLength = static_cast<int>(prefixPattern().match(paragraphText).capturedLength());
    // A combining mark after the prefix's space joins that space in one cluster. Cutting there
    // would split it, so the paragraph is laid out without a prefix.
    if (!_source->isBoundary(paragraphStart + prefixLength))
        prefixLength = 0;
    const int contentStart = paragraphStart + prefixLength;

    std::optional<int> prefixSegment;
    double prefixWidth = 0;
    if (prefixLength > 0) {
        // Laid out unbounded so that the prefix does not wrap; its intrinsic width then becomes
        // the hanging indent.
        prefixSegment = _segment(paragraphStart, contentStart, EditorTextParagraph::unbounded);
        prefixWidth = _segments[*prefixSegment]->painter.maxIntrinsicWidth();
    }
    // A prefix as wide as the cell is refused too, since the body needs a width above 0.
    if (!std::isfinite(prefixWidth) || prefixWidth >= _width)
        throw CellLayoutTooNarrow(_width, prefixWidth);

    const double available = _width - prefixWidth;
    const int bodyLength = paragraphEnd - contentStart;
    int bodySegment = -1;
    QList<CellBand> bands;
    const auto layOutBody = [&](double maxWidth) -> std::optional<QList<int>> {
        // A retry lays the same segment out again instead of adding one, so bodySegment keeps its
        // index and the failed attempt leaves nothing behind.
        if (bodySegment < 0)
            bodySegment = _segment(contentStart, paragraphEnd, maxWidth);
        else
            _segments[bodySegment]->painter.layout(maxWidth);
        const EditorTextParagraph &body = _segments[bodySegment]->painter;
        // Replaced on each attempt, so that bands and the accepted line starts come from the same
        // layout.
        bands = detail::cellBandsOf(body);
        return detail::collectCellLineStarts(
            bands, bodyLength,
            [&](QPointF probe) { return body.lineBoundary(body.positionForOffset(probe)).start; },
            [&](int offset) { return _source->isBoundary(contentStart + offset); });
    };
    const auto widestGraphemeAdvance = [&] {
        if (contentStart >= paragraphEnd)
            return 0.0;
        // A separate paragraph is measured, which leaves the body segment's own layout untouched.
        EditorTextParagraph measure(_source->slice(contentStart, paragraphEnd), segmentOptions(_textScale));
        measure.layout();
        if (measure.plainText() != _text.mid(contentStart, bodyLength))
            throw StateError(u"A grapheme measurement painter changed the source."_s);
        double widest = 0;
        const auto first = std::lower_bound(_source->boundaries.begin(), _source->boundaries.end(), contentStart);
        // Goes through neighbouring boundary pairs and stops at paragraphEnd, which keeps the line
        // feed out of the measurement.
        for (auto it = first; it + 1 != _source->boundaries.end() && *(it + 1) <= paragraphEnd; ++it) {
            const QList<EditorTextBox> boxes = measure.boxesForRange(*it - contentStart, *(it + 1) - contentStart);
            if (hasRightToLeftBox(boxes))
                throw UnsupportedError(u"Resolved RTL runs are not supported."_s);
            if (boxes.isEmpty())
                continue;
            // A cluster may come back as several boxes, so its advance runs from the leftmost to
            // the rightmost edge: boxes 10 to 14 and 14 to 19 make 9.
            double left = std::numeric_limits<double>::infinity();
            double right = -std::numeric_limits<double>::infinity();
            for (const EditorTextBox &box : boxes) {
                if (!std::isfinite(box.rect.left()) || !std::isfinite(box.rect.right()))
                    throw StateError(u"Engine returned non-finite grapheme geometry."_s);
                left = std::min(left, box.rect.left());
                right = std::max(right, box.rect.right());
            }
            widest = std::max(widest, right - left);
        }
        return widest;
    };
    const QList<int> starts =
        detail::resolveCellBodyLineStarts(available, contentStart, paragraphEnd, layOutBody, widestGraphemeAdvance);

    std::optional<CellBand> prefixBand;
    if (prefixSegment) {
        const QList<CellBand> prefixBands = detail::cellBandsOf(_segments[*prefixSegment]->painter);
        // Only one prefix band is placed beside the first body line, so a second would have no
        // line to go to.
        if (prefixBands.size() != 1)
            throw StateError(u"A list prefix must lay out as a single line."_s);
        prefixBand = prefixBands.first();
    }

    for (qsizetype i = 0; i < bands.size(); ++i) {
        const CellBand &band = bands[i];
        const int lineStart = contentStart + starts[i];
        const int lineEnd = contentStart + starts[i + 1];
        // An empty line is accepted only for an empty body, such as a bare prefix or a blank
        // paragraph.
        if (lineEnd < lineStart || (bodyLength > 0 && lineStart == lineEnd))
            throw StateError(u"Engine returned an empty/non-monotonic text line."_s);
        const bool first = i == 0;
        const bool last = i + 1 == bands.size();
        const CellBand *prefix = first && prefixBand ? &*prefixBand : nullptr;

        const double above = std::max(band.baseline - band.top, prefix ? prefix->baseline - prefix->top : 0.0);
        const double below = std::max(band.bottom - band.baseline, prefix ? prefix->bottom - prefix->baseline : 0.0);
        const double height = above + below;
        if (!std::isfinite(height) || height <= 0)
            throw ArgumentError(u"Text styles must produce positive line heights."_s);

        CellVisualLine line;
        line.index = static_cast<int>(_lines.size());
        line.top = y;
        line.baseline = y + above;
        line.height = height;
        // Moves the body segment so that this line's baseline lands in place. Lines of one body
        // may need different shifts, because a tall prefix enlarges only the first.
        const double shift = line.baseline - band.baseline;
        line.contentX = prefixWidth;
        line.contentOffset = QPointF(prefixWidth, shift);
        line.contentSegment = bodySegment;
        line.band = band;
        line.ascentTop = band.ascentTop + shift;
        line.descentBottom = band.descentBottom + shift;
        line.left = prefixWidth + band.left;
        double right = prefixWidth + band.left + band.width;
        // True when the descent stays within the line's bottom edge, give or take the slack and
        // 0.01. With the edge at 24 and a slack of 0.6, a descent reaching 24.5 passes; with a
        // slack of 0.4 it does not.
        line.safeBreakAfter = band.descentBottom + shift <= y + height + band.leadingSlack + 0.01;
        if (prefix) {
            const double prefixShift = line.baseline - prefix->baseline;
            line.prefixOffset = QPointF(0, prefixShift);
            line.prefixSegment = prefixSegment;
            line.ascentTop = std::min(line.ascentTop, prefix->ascentTop + prefixShift);
            line.descentBottom = std::max(line.descentBottom, prefix->descentBottom + prefixShift);
            line.left = std::min(prefix->left, line.left);
            right = std::max(right, prefix->left + prefix->width);
            line.safeBreakAfter = line.safeBreakAfter &&
                                  prefix->descentBottom + prefixShift <= y + height + prefix->leadingSlack + 0.01;
        }
        line.width = right - line.left;
        line.range = {first ? paragraphStart : lineStart, lineEnd};
        line.contentRange = {lineStart, lineEnd};
        line.prefixRange = prefix ? EditorTextRange{paragraphStart, contentStart} : EditorTextRange{lineStart, lineStart};
        // The feed belongs to no line's range, only to the breakRange of the paragraph's last
        // line.
        line.breakRange = last && endsWithFeed ? EditorTextRange{paragraphEnd, paragraphEnd + 1}
                                               : EditorTextRange{lineEnd, lineEnd};
        line.lineBreak = !last ? CellLineBreak::softWrap : endsWithFeed ? CellLineBreak::lf : CellLineBreak::endOfText;
        _lines.append(line);
        y += height;
    }
}

void CellParagraphLayout::_check() const
{
    if (_disposed)
        throw StateError(u"CellParagraphLayout has been disposed."_s);
}

void CellParagraphLayout::_positionCheck(EditorTextPosition position) const
{
    _check();
    if (position.offset < 0 || position.offset > _text.size())
        throw RangeError(u"Invalid value: Not in inclusive range 0.."_s + QString::number(_text.size()) + u": "_s +
                             QString::number(position.offset),
                         u"offset"_s, QString::number(position.offset));
}

// An offset at a soft wrap belongs to two lines and the affinity decides. With lines [0, 4) and
// [4, 9), offset 4 upstream is on the first and downstream on the second. At a line feed the
// offset before it stays on the line it ends, whatever the affinity.
const CellVisualLine &CellParagraphLayout::lineForPosition(EditorTextPosition position) const
{
    _positionCheck(position);
    for (const CellVisualLine &line : _lines) {
        if (line.range.end > position.offset)
            return line;
        if (line.range.end == position.offset &&
            !(line.lineBreak == CellLineBreak::softWrap && position.affinity == EditorTextAffinity::downstream))
            return line;
    }
    return _lines.last();
}

// Points above or below the text go to the first or last line; a y exactly on a shared edge
// belongs to the lower line.
int CellParagraphLayout::_lineAtY(double y) const
{
    if (y < 0)
        return 0;
    for (const CellVisualLine &line : _lines)
        if (y < line.top + line.height)
            return line.index;
    return static_cast<int>(_lines.size()) - 1;
}

// Picks the segment that answers for a position, with its offset in the layout. In "- a", offset 2
// is the prefix's end when upstream and the body's start when downstream.
std::pair<int, QPointF> CellParagraphLayout::_anchor(EditorTextPosition position) const
{
    const CellVisualLine &line = lineForPosition(position);
    if (line.prefixSegment) {
        const int prefixEnd = _segments[*line.prefixSegment]->range.end;
        if (position.offset < prefixEnd ||
            (position.offset == prefixEnd && position.affinity == EditorTextAffinity::upstream))
            return {*line.prefixSegment, *line.prefixOffset};
    }
    return {line.contentSegment, line.contentOffset};
}

QPointF CellParagraphLayout::getOffsetForCaret(EditorTextPosition position) const
{
    _positionCheck(position);
    const auto [segment, offset] = _anchor(position);
    const Segment &s = *_segments[segment];
    return offset + s.painter.caretOffset({position.offset - s.range.start, position.affinity});
}

QRectF CellParagraphLayout::caretRect(EditorTextPosition position) const
{
    _positionCheck(position);
    const auto [segment, offset] = _anchor(position);
    const Segment &s = *_segments[segment];
    const EditorTextPosition local{position.offset - s.range.start, position.affinity};
    // The width is fixed at 1.5, while the height comes from the segment and so follows the text
    // style at the position.
    return QRectF(offset + s.painter.caretOffset(local), QSizeF(1.5, s.painter.fullCaretHeight(local)));
}

// Chooses the line by y and the segment by x, then asks the segment at the band's centre instead
// of the point's own y, which might fall on a neighbouring line inside the segment.
EditorTextPosition CellParagraphLayout::getPositionForOffset(QPointF point) const
{
    _check();
    if (!std::isfinite(point.x()) || !std::isfinite(point.y()))
        throw ArgumentError(u"Must be finite."_s, u"offset"_s);
    const CellVisualLine &line = _lines[_lineAtY(point.y())];
    const bool inPrefix = line.prefixSegment && point.x() < line.contentX;
    const int segmentIndex = inPrefix ? *line.prefixSegment : line.contentSegment;
    const QPointF segmentOffset = inPrefix ? *line.prefixOffset : line.contentOffset;
    const Segment &segment = *_segments[segmentIndex];
    // line.band describes the body, so a hit in the prefix needs the prefix's own band.
    const CellBand band = inPrefix ? detail::cellBandsOf(segment.painter).first() : line.band;
    const EditorTextRange range = inPrefix ? line.prefixRange : line.contentRange;
    const auto clampIntoRange = [&](int offset) { return std::clamp(offset, range.start, range.end); };

    const EditorTextPosition local = segment.painter.positionForOffset({point.x() - segmentOffset.x(), band.centerY});
    int candidate = clampIntoRange(segment.range.start + local.offset);
    // Inside a cluster the candidate moves to whichever edge has its caret nearer to the point; a
    // tie goes to the earlier edge.
    if (!_source->isBoundary(candidate)) {
        const auto [before, after] = _source->neighbourBoundaries(candidate);
        const auto caretX = [&](int offset) {
            return segmentOffset.x() +
                   segment.painter.caretOffset({std::clamp(offset - segment.range.start, 0,
                                                           segment.range.end - segment.range.start)})
                       .x();
        };
        candidate = std::abs(caretX(after) - point.x()) < std::abs(caretX(before) - point.x()) ? after : before;
        // The neighbouring boundary may lie outside this line, hence the second clamp.
        candidate = clampIntoRange(candidate);
    }
    // Upstream keeps the result on the line that was hit: at a soft wrap, or at the prefix's end,
    // downstream would place the caret on the next line or in the body.
    const bool upstream =
        inPrefix || (candidate == line.contentRange.end && line.lineBreak == CellLineBreak::softWrap);
    return {candidate, upstream ? EditorTextAffinity::upstream : EditorTextAffinity::downstream};
}

// Accepts the ends in either order. A negative end gives no boxes, and this is tested before the
// upper limits, so (-1, too large) does not throw.
QList<CellSelectionBox> CellParagraphLayout::selectionBoxes(int start, int end) const
{
    _check();
    if (start < 0 || end < 0)
        return {};
    if (start > _text.size())
        throw RangeError(u"Invalid value: Not in inclusive range 0.."_s + QString::number(_text.size()), u"start"_s,
                         QString::number(start));
    if (end > _text.size())
        throw RangeError(u"Invalid value: Not in inclusive range 0.."_s + QString::number(_text.size()), u"end"_s,
                         QString::number(end));
    if (start == end)
        return {};
    const int from = std::min(start, end);
    const int to = std::max(start, end);
    QList<CellSelectionBox> boxes;
    const auto addSegmentBoxes = [&](int segmentIndex, QPointF offset, EditorTextRange range) {
        const int a = std::max(from, range.start);
        const int b = std::min(to, range.end);
        if (a >= b)
            return;
        const Segment &segment = *_segments[segmentIndex];
        for (const EditorTextBox &box : segment.painter.boxesForRange(a - segment.range.start, b - segment.range.start))
            boxes.append({box.rect.translated(offset), false});
    };
    for (const CellVisualLine &line : _lines) {
        if (line.prefixSegment)
            addSegmentBoxes(*line.prefixSegment, *line.prefixOffset, line.prefixRange);
        addSegmentBoxes(line.contentSegment, line.contentOffset, line.contentRange);
        // A selected line feed gets a box of zero width at the line's end, as high as the line. In
        // "ab\ncd", selecting 1 to 4 gives the boxes of "b", of the break and of "c".
        if (line.breakRange.start != line.breakRange.end && from < line.breakRange.end && line.breakRange.start < to) {
            const double x = getOffsetForCaret({line.breakRange.start, EditorTextAffinity::upstream}).x();
            boxes.append({QRectF(x, line.top, 0, line.height), true});
        }
    }
    return boxes;
}

// The word is looked up inside one segment, so it does not reach across the prefix's edge or a
// line feed.
EditorTextRange CellParagraphLayout::getWordBoundary(EditorTextPosition position) const
{
    _positionCheck(position);
    const Segment &segment = *_segments[_anchor(position).first];
    const EditorTextRange local =
        segment.painter.wordBoundary({position.offset - segment.range.start, position.affinity});
    return {local.start + segment.range.start, local.end + segment.range.start};
}

void CellParagraphLayout::paint(QPainter &painter, QPointF offset) const
{
    paintLines(painter, offset, static_cast<int>(_lines.size()));
}

// Paints the lines before endLine, which is exclusive; 0 is valid and leaves the painter
// untouched.
void CellParagraphLayout::paintLines(QPainter &painter, QPointF offset, int endLine) const
{
    _check();
    if (endLine < 0 || endLine > _lines.size())
        throw RangeError(u"Invalid value: Not in inclusive range 0.."_s + QString::number(_lines.size()), u"endLine"_s,
                         QString::number(endLine));
    if (endLine == 0)
        return;
    painter.save();
    // Restores the painter when a segment's paint throws as well.
    const auto restore = qScopeGuard([&] { painter.restore(); });
    painter.translate(offset);
    const CellVisualLine &lastPainted = _lines[endLine - 1];
    painter.setClipRect(QRectF(0, _lines.first().top, _width, lastPainted.top + lastPainted.height - _lines.first().top));
    // Groups neighbouring lines with the same body segment and offset, so that one paint call
    // serves them all. A first line whose prefix is taller only below its baseline pushes the next
    // line further down and ends its run there.
    int runStart = 0;
    while (runStart < endLine) {
        const CellVisualLine &head = _lines[runStart];
        int runEnd = runStart + 1;
        while (runEnd < endLine && _lines[runEnd].contentSegment == head.contentSegment &&
               _lines[runEnd].contentOffset == head.contentOffset)
            ++runEnd;
        const CellVisualLine &tail = _lines[runEnd - 1];
        painter.save();
        // The segment paints its whole body, so the clip keeps this run's bands only. Without it,
        // lines that belong to a run with another offset would also appear here, in the wrong
        // place.
        painter.setClipRect(QRectF(0, head.band.top + head.contentOffset.y(), _width, tail.band.bottom - head.band.top),
                            Qt::IntersectClip);
        _segments[head.contentSegment]->painter.paint(painter, head.contentOffset);
        painter.restore();
        // Prefixes are painted after the run's clip is lifted, because a prefix may be taller than
        // the body band beside it.
        for (int i = runStart; i < runEnd; ++i)
            if (_lines[i].prefixSegment)
                _segments[*_lines[i].prefixSegment]->painter.paint(painter, *_lines[i].prefixOffset);
        runStart = runEnd;
    }
}

// May be called again without effect. Segments are disposed but not removed.
void CellParagraphLayout::dispose()
{
    if (_disposed)
        return;
    _disposed = true;
    for (const std::unique_ptr<Segment> &segment : _segments)
        segment->painter.dispose();
}

} // namespace orvel
