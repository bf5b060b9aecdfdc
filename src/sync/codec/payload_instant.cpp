#include "sync/codec/payload_instant.h"

#include "sync/codec/payload_calendar.h"

#include <string>

namespace orvel {
namespace {

// `value` (not negative) in decimal, zero-padded to `width` digits. The instants of every
// pushed row pass here, so the digits go straight into the text without a string each. The
// text is a QString or, for a JSON value, the UTF-8 std::string the value holds.
template <class Text>
void appendPadded(Text &text, qint64 value, int width)
{
    using Unit = typename Text::value_type;
    char16_t digits[20];
    int count = 0;
    do {
        digits[count++] = char16_t(u'0' + value % 10);
        value /= 10;
    } while (value > 0);
    for (int i = count; i < width; ++i)
        text += Unit(u'0');
    while (count > 0)
        text += Unit(digits[--count]);
}

QString paddedNumber(qint64 value, int width)
{
    QString text;
    appendPadded(text, value, width);
    return text;
}

// Years 0 to 9999 in four digits, down to -9999 with a minus and four digits, any other
// with a sign and six digits.
template <class Text>
void appendYear(Text &text, int year)
{
    using Unit = typename Text::value_type;
    if (year >= 0 && year <= 9999)
        return appendPadded(text, year, 4);
    text += year < 0 ? Unit(u'-') : Unit(u'+');
    appendPadded(text, std::abs(qint64(year)), year >= -9999 && year < 0 ? 4 : 6);
}

// "YYYY-MM-DDTHH:MM:SS" with room reserved for the fraction and zone that follow.
template <class Text>
Text secondsText(const Instant::Fields &f)
{
    using Unit = typename Text::value_type;
    Text text;
    text.reserve(32);
    appendYear(text, f.year);
    text += Unit(u'-');
    appendPadded(text, f.month, 2);
    text += Unit(u'-');
    appendPadded(text, f.day, 2);
    text += Unit(u'T');
    appendPadded(text, f.hour, 2);
    text += Unit(u':');
    appendPadded(text, f.minute, 2);
    text += Unit(u':');
    appendPadded(text, f.second, 2);
    return text;
}

template <class Text>
Text encoderUtc(const Instant &instant)
{
    using Unit = typename Text::value_type;
    const Instant::Fields f = instant.toUtc().fields();
    Text text = secondsText<Text>(f);
    text += Unit(u'.');
    appendPadded(text, f.microsecond / 1000, 3);
    if (f.microsecond % 1000 != 0)
        appendPadded(text, f.microsecond % 1000, 3);
    text += Unit(u'Z');
    return text;
}

} // namespace

QString encoderUtcText(const Instant &instant)
{
    return encoderUtc<QString>(instant);
}

Json encoderUtcValue(const Instant &instant)
{
    // All ASCII, so these bytes are the UTF-8 that textValue would make of the QString form.
    return Json(encoderUtc<std::string>(instant));
}

QString canonicalUtcText(const Instant &instant)
{
    const Instant::Fields f = instant.toUtc().fields();
    QString text = secondsText<QString>(f);
    if (f.microsecond != 0) {
        QString fraction = paddedNumber(f.microsecond, 6);
        while (fraction.endsWith(QLatin1Char('0')))
            fraction.chop(1);
        text += QLatin1Char('.') + fraction;
    }
    text += QLatin1Char('Z');
    return text;
}

QString utcDayText(const Instant &instant)
{
    const Instant::Fields f = instant.toUtc().fields();
    return QString::number(f.year).rightJustified(4, QLatin1Char('0')) + QLatin1Char('-') + paddedNumber(f.month, 2)
        + QLatin1Char('-') + paddedNumber(f.day, 2);
}

StrictInstant readStrictInstant(QStringView text)
{
    const StrictInstant notIso{StrictInstantFault::notIsoWithOffset, {}};
    // YYYY-MM-DDTHH:MM:SS is 19 characters.
    if (text.size() < 20 || !hasAsciiDigits(text, 0, 4) || text[4] != u'-' || !hasAsciiDigits(text, 5, 2) || text[7] != u'-'
        || !hasAsciiDigits(text, 8, 2) || text[10] != u'T' || !hasAsciiDigits(text, 11, 2) || text[13] != u':'
        || !hasAsciiDigits(text, 14, 2) || text[16] != u':' || !hasAsciiDigits(text, 17, 2))
        return notIso;
    qsizetype position = 19;
    int microsecond = 0;
    if (text[position] == u'.') {
        qsizetype digits = 0;
        while (position + 1 + digits < text.size() && hasAsciiDigits(text, position + 1 + digits, 1))
            ++digits;
        if (digits < 1 || digits > 6)
            return notIso;
        microsecond = asciiNumber(text, position + 1, digits);
        for (qsizetype i = digits; i < 6; ++i)
            microsecond *= 10;
        position += 1 + digits;
    }
    if (position >= text.size())
        return notIso;
    int offsetMinutes = 0;
    bool offsetInRange = true;
    const QChar zone = text[position];
    if (zone == u'Z' || zone == u'z') {
        if (position + 1 != text.size())
            return notIso;
    } else if (zone == u'+' || zone == u'-') {
        if (position + 6 != text.size() || !hasAsciiDigits(text, position + 1, 2) || text[position + 3] != u':'
            || !hasAsciiDigits(text, position + 4, 2))
            return notIso;
        const int hours = asciiNumber(text, position + 1, 2);
        const int minutes = asciiNumber(text, position + 4, 2);
        offsetInRange = hours <= 23 && minutes <= 59;
        offsetMinutes = (zone == u'-' ? -1 : 1) * (hours * 60 + minutes);
    } else {
        return notIso;
    }
    const PayloadDay day{asciiNumber(text, 0, 4), asciiNumber(text, 5, 2), asciiNumber(text, 8, 2)};
    const int hour = asciiNumber(text, 11, 2);
    const int minute = asciiNumber(text, 14, 2);
    const int second = asciiNumber(text, 17, 2);
    if (day.year < 1 || !isRealDay(day) || hour > 23 || minute > 59 || second > 59)
        return {StrictInstantFault::invalidField, {}};
    if (!offsetInRange)
        return {StrictInstantFault::invalidOffset, {}};
    const Instant wall = Instant::utc(day.year, day.month, day.day, hour, minute, second);
    const Instant moment = wall.addMicroseconds(microsecond - qint64(offsetMinutes) * 60 * 1000000);
    // The moment itself must fall in the years 1 to 9999 too: its canonical form, which a
    // staged page is read back from, is then a form this reader takes.
    if (moment.year() < 1 || moment.year() > 9999)
        return {StrictInstantFault::invalidField, {}};
    return {StrictInstantFault::none, moment};
}

} // namespace orvel
