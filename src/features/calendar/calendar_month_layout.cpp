/*
 * Turns measured text heights into the month grid's geometry: one row height shared by all weeks,
 * and the number of event titles that fit a cell. Both results go through the same line-by-line
 * text measurement, with the title font chosen per event, so the height reserved and the previews
 * counted follow the same wrapping. The row height comes first, and the cell height it leads to is
 * what the preview count is then checked against.
 */
#include "features/calendar/calendar_month_layout.h"

#include "features/calendar/calendar_event_look.h"

#include <QTextLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr double kCellInsets = 17.2;   // two 7 px insets and two 1.6 px borders
// 17.2 for the cell plus 9 for the 5 px dot and the 4 px gap; the 9 reappears as
// kPreviewTitleInset.
constexpr double kPreviewInsets = 26.2; // those and a preview row's dot and gap
constexpr double kCardSpaces = 16; // the card's inner space above and below
// Five gaps of kMonthGridGap between six rows, so a change of that gap has to be carried over
// here.
constexpr double kRowGaps = 25;
constexpr double kLeastShare = 96;
constexpr double kBaseExtra = 18.2;
constexpr double kPreviewTitleInset = 9;

QFont monthFont(const QFont &base, int pixels, QFont::Weight weight)
{
    QFont font = base;
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

} // namespace

CalendarMonthFonts::CalendarMonthFonts(const QFont &base)
    : weekday(monthFont(base, 12, QFont::Medium)), number(monthFont(base, 14, QFont::Medium)), preview(monthFont(base, 11, QFont::Medium))
{
}

double calendarTextHeight(const QFont &font, const QString &text, double width, int maxLines)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    double height = 0;
    // A maxLines of 0 sets no limit; the loop then ends when the layout has no text left and hands
    // back an invalid line.
    for (int lines = 0; maxLines == 0 || lines < maxLines; ++lines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(std::max(width, 1.0));
        height += line.height();
    }
    layout.endLayout();
    return height;
}

QString calendarMoreText(int count) { return u"+%1 daha"_s.arg(count); }

double calendarMonthRowHeight(const CalendarMonthFonts &fonts, double width, bool narrow,
                              std::optional<double> viewportHeight, const CalendarDayEvents &days)
{
    // Seven columns share what six gaps leave: a width of 709 gives (709 - 30) / 7 = 97. The floor
    // of 1 keeps text measurable on a collapsed widget.
    const double cell = std::max((width - 6 * kMonthGridGap) / 7, 1.0);
    if (narrow)
        return kNarrowMonthRowHeight;
    double labels = 0;
    for (int weekday = 1; weekday <= 7; ++weekday)
        labels = std::max(labels, calendarTextHeight(fonts.weekday, calendarWeekdayLabel(weekday), cell));
    // With a viewport of 700 and labels 15 high: (700 - 39 - 25) / 6 = 106 per row. A missing or
    // small viewport falls back to 96.
    const double share = std::max(
        viewportHeight ? (*viewportHeight - (labels + kCardSpaces + kMonthLabelGap) - kRowGaps) / 6 : 0.0, kLeastShare);
    // "30" stands in for every day number, so the base is the same for all cells.
    const double base = calendarTextHeight(fonts.number, u"30"_s, cell - kCellInsets) + kBaseExtra + kMonthNumberGap;
    double content = base;
    for (const auto &[key, events] : days) {
        double day = base;
        for (std::size_t index = 0; index < std::min<std::size_t>(events.size(), 2); ++index)
            day += calendarTextHeight(calendarEventTitleFont(fonts.preview, events[index]), events[index].title,
                                      cell - kPreviewInsets, 2);
        if (events.size() > 2)
            day += calendarTextHeight(fonts.preview, calendarMoreText(int(events.size()) - 2), cell - kCellInsets);
        content = std::max(content, day);
    }
    return std::max(content, share);
}

int calendarVisiblePreviews(const CalendarMonthFonts &fonts, const std::vector<CalendarEvent> &events, double width,
                            double height)
{
    const double titleWidth = std::max(width - kPreviewTitleInset, 1.0);
    double sum = 0;
    int visible = 0;
    for (std::size_t index = 0; index < events.size(); ++index) {
        sum += std::max(kMonthDotSize,
                        calendarTextHeight(calendarEventTitleFont(fonts.preview, events[index]), events[index].title, titleWidth, 2));
        if (sum > height)
            break;
        // The last title needs no room for a "+N daha" line, so a misfit here does not end the
        // loop. With 15 px lines and a height of 50, three events all show (45), while four show
        // two, since 30 + 15 fits and 45 + 15 does not.
        const int rest = int(events.size() - index - 1);
        const double more = rest > 0 ? calendarTextHeight(fonts.preview, calendarMoreText(rest), width) : 0;
        if (sum + more <= height)
            visible = int(index) + 1;
    }
    return visible;
}

} // namespace orvel
