/*
 * Checks the strings that custom field records are built from. Identifiers are tested as they
 * stand, display text is trimmed before it is measured, and a timestamp must match one pattern as
 * a whole before its numbers are checked. Failure comes back as false or nullopt, so the caller
 * chooses the error to raise.
 */
#include "domain/models/creator/custom_fields/creator_custom_field_text.h"

#include "core/utils/text.h"

#include <QDate>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace orvel {

qsizetype unicodeCodePointCount(const QString &text)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // An unpaired surrogate falls through and counts as one. The letter a followed by one
        // emoji is three UTF-16 units but two code points.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        ++count;
    }
    return count;
}

bool hasControlCharacter(const QString &text)
{
    for (const QChar unit : text) {
        const char16_t code = unit.unicode();
        if (code <= 0x1F || (code >= 0x7F && code <= 0x9F))
            return true;
    }
    return false;
}

bool isCreatorFieldIdentifier(const QString &text, qsizetype limit)
{
    return !text.isEmpty() && trimUnicode(text) == text && unicodeCodePointCount(text) <= limit
        && !hasControlCharacter(text);
}

std::optional<QString> creatorFieldDisplayText(const QString &text)
{
    const QString trimmed = trimUnicode(text);
    if (trimmed.isEmpty() || unicodeCodePointCount(trimmed) > 200)
        return std::nullopt;
    return trimmed;
}

std::optional<Instant> parseCreatorFieldUtcInstant(const QString &text)
{
    static const QRegularExpression pattern(
        u"^([0-9]{4})-([0-9]{2})-([0-9]{2})T([0-9]{2}):([0-9]{2}):([0-9]{2})(?:\\.([0-9]{1,6}))?Z\\z"_s);
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const auto field = [&](int group) { return match.captured(group).toInt(); };
    const int year = field(1);
    const int hour = field(4);
    const int minute = field(5);
    const int second = field(6);
    // QDate refuses days such as 30 February. Second 60 is refused too, so a leap second does not
    // parse.
    if (year < 1 || !QDate(year, field(2), field(3)).isValid() || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    // Padding on the right turns the fraction into microseconds: "5" becomes 500000, passed on as
    // 500 ms and 0 µs, and "001234" gives 1 and 234. Without a fraction the capture is empty and
    // pads to 0.
    const int microseconds = match.captured(7).leftJustified(6, u'0').toInt();
    return Instant::utc(year, field(2), field(3), hour, minute, second, microseconds / 1000, microseconds % 1000);
}

bool isCreatorFieldYearInRange(const Instant &instant)
{
    const int year = instant.toUtc().year();
    return year >= 1 && year <= 9999;
}

} // namespace orvel
