#include "sync/codec/payload_calendar.h"

namespace orvel {
namespace {

bool isLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

} // namespace

bool hasAsciiDigits(QStringView text, qsizetype from, qsizetype count)
{
    if (from + count > text.size())
        return false;
    for (qsizetype i = from; i < from + count; ++i) {
        if (text[i] < u'0' || text[i] > u'9')
            return false;
    }
    return true;
}

int asciiNumber(QStringView text, qsizetype from, qsizetype count)
{
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i)
        value = value * 10 + (text[i].unicode() - u'0');
    return value;
}

std::optional<PayloadDay> readDayDigits(QStringView text)
{
    if (text.size() != 10 || !hasAsciiDigits(text, 0, 4) || text[4] != u'-' || !hasAsciiDigits(text, 5, 2)
        || text[7] != u'-' || !hasAsciiDigits(text, 8, 2))
        return std::nullopt;
    return PayloadDay{asciiNumber(text, 0, 4), asciiNumber(text, 5, 2), asciiNumber(text, 8, 2)};
}

bool isRealDay(const PayloadDay &day)
{
    return day.month >= 1 && day.month <= 12 && day.day >= 1 && day.day <= daysInMonth(day.year, day.month);
}

int isoWeekday(const PayloadDay &day)
{
    // Days counted from 1 March of year 0, a Wednesday, with years starting in March so that
    // a leap day ends its year. 400 years are a whole number of weeks: moving the year on by
    // 400 keeps every division below on positive numbers.
    const int year = (day.month <= 2 ? day.year - 1 : day.year) + 400;
    const int shiftedMonth = day.month <= 2 ? day.month + 9 : day.month - 3;
    const qint64 yearDays = qint64(year) * 365 + year / 4 - year / 100 + year / 400;
    const qint64 days = yearDays + (153 * shiftedMonth + 2) / 5 + day.day - 1;
    const qint64 wednesdayBased = ((days % 7) + 7) % 7; // 0 Wednesday
    return static_cast<int>((wednesdayBased + 2) % 7) + 1;
}

} // namespace orvel
