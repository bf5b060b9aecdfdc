/*
 * Measures text by adding up cached character advances, and uses the sums for word wrap and for
 * the fonts of the task rows. `width` and `wrap` both go through `_advance`, which asks the font
 * metrics on the first sight of a character and reads a table afterwards. The const methods fill
 * these tables without a lock, so an instance must not be used by two threads at once.
 */
#include "features/tasks/tree/row/task_row_measures.h"

#include "features/shared/document/text_styles.h"

#include <cmath>

namespace orvel {
namespace {

// Latin, Latin Extended (Turkish included), IPA, Greek, Cyrillic and the general punctuation.
constexpr char32_t kTaskRowTableSize = 0x2070;
constexpr char32_t kTaskRowTablePage = 0x100;

// A newline is a plain blank here and forces no break. A no-break space is not listed, so it holds
// its words together.
bool isTaskRowBreakBlank(QChar character) { return character == u' ' || character == u'\t' || character == u'\n'; }

QFont taskRowWeightedFont(QFont font, QFont::Weight weight)
{
    font.setWeight(weight);
    return font;
}

} // namespace

// `_lineHeight` reads `_metrics`, so the metrics must stay declared before it. 0x2070 rounded up
// to pages of 0x100 gives 33 pages, all empty at first.
TaskRowTextWidths::TaskRowTextWidths(const QFont &font)
    : _font(font), _metrics(font), _lineHeight(std::ceil(_metrics.height())),
      _basic((kTaskRowTableSize + kTaskRowTablePage - 1) / kTaskRowTablePage)
{
}

// `units` is a result that callers step by: 2 for a surrogate pair, otherwise 1. An unpaired
// surrogate is measured as a single character.
qreal TaskRowTextWidths::_advance(QStringView text, qsizetype index, qsizetype &units) const
{
    const QChar first = text[index];
    const bool pair = first.isHighSurrogate() && index + 1 < text.size() && text[index + 1].isLowSurrogate();
    units = pair ? 2 : 1;
    const char32_t code = pair ? QChar::surrogateToUcs4(first, text[index + 1]) : char32_t(first.unicode());
    if (code < kTaskRowTableSize) {
        // U+015F, for example, is slot 0x5F of page 1.
        std::vector<qreal> &page = _basic[code / kTaskRowTablePage];
        if (page.empty())
            page.assign(kTaskRowTablePage, -1.0);
        // A reference, so the measured advance lands in the table. The mark is negative because
        // zero is a valid advance.
        qreal &known = page[code % kTaskRowTablePage];
        if (known < 0)
            known = _metrics.horizontalAdvance(text.mid(index, units).toString());
        return known;
    }
    const auto found = _other.constFind(code);
    if (found != _other.constEnd())
        return *found;
    const qreal advance = _metrics.horizontalAdvance(text.mid(index, units).toString());
    _other.insert(code, advance);
    return advance;
}

qreal TaskRowTextWidths::width(QStringView text) const
{
    qreal total = 0;
    qsizetype units = 1;
    for (qsizetype index = 0; index < text.size(); index += units)
        total += _advance(text, index, units);
    return total;
}

// With advances of 10 and a width of 50, "abc defg" overflows at "e". The line becomes {0, 3}, the
// next starts at 4, and its width is 50 - 40 = 10 for the "d" already passed, giving {4, 4}.
std::vector<TaskRowTextWidths::Line> TaskRowTextWidths::wrap(QStringView text, qreal maxWidth) const
{
    std::vector<Line> lines;
    qsizetype start = 0;
    qreal lineWidth = 0;
    qsizetype breakAt = -1; // the last blank of the line
    qreal widthAtBreak = 0; // the line's width up to and with that blank
    qsizetype units = 1;
    for (qsizetype index = 0; index < text.size(); index += units) {
        const qreal advance = _advance(text, index, units);
        if (isTaskRowBreakBlank(text[index])) {
            // Blanks hang past the edge; a break after them drops them.
            lineWidth += advance;
            breakAt = index;
            widthAtBreak = lineWidth;
            continue;
        }
        // The first character of a line is accepted even when it is too wide, so the loop moves on
        // at a width of zero.
        if (lineWidth + advance > maxWidth && index > start) {
            if (breakAt >= start) {
                lines.push_back({start, breakAt - start});
                start = breakAt + 1;
                lineWidth -= widthAtBreak;
            } else {
                lines.push_back({start, index - start});
                start = index;
                lineWidth = 0;
            }
            breakAt = -1;
        }
        lineWidth += advance;
    }
    // An empty text still gives one empty line, so callers can count on at least one.
    if (start < text.size() || lines.empty())
        lines.push_back({start, text.size() - start});
    // Blanks left at the end of a line are not drawn.
    for (Line &line : lines)
        while (line.length > 0 && isTaskRowBreakBlank(text[line.start + line.length - 1]))
            --line.length;
    return lines;
}

TaskRowMeasures::TaskRowMeasures(const QFont &base)
    : body(base), small(smallBodyFont(base)), label(smallLabelFont(base)),
      labelStrong(taskRowWeightedFont(smallLabelFont(base), QFont::DemiBold)), badge(taskRowWeightedFont(smallLabelFont(base), QFont::Bold)),
      headerLabel(smallTitleFont(base))
{
    const qreal zero = small.width(u"0");
    // The comparison is exact: one digit of another width makes `dayWidth` measure each date
    // separately.
    _tabularDigits = true;
    for (char16_t digit = u'1'; digit <= u'9'; ++digit)
        _tabularDigits = _tabularDigits && small.width(QStringView(&digit, 1)) == zero;
}

qreal TaskRowMeasures::dayWidth(TaskRowDay day, const Instant &instant) const
{
    if (!_tabularDigits)
        return small.width(taskRowDayText(day, instant));
    // Indexed by the enum's value, so a new `TaskRowDay` needs another slot in the array.
    qreal &known = _dayWidths[int(day)];
    if (known < 0)
        known = small.width(taskRowDayText(day, Instant::local(2000, 1, 1)));
    return known;
}

} // namespace orvel
