#pragma once

#include <QString>
#include <QStringView>
#include <optional>

namespace orvel {

// A day of the proleptic Gregorian calendar as the payloads write it; year 0 is a leap year.
struct PayloadDay {
    int year = 0;
    int month = 0;
    int day = 0;
};

// Whether text[from, from + count) are ASCII digits; false when the text ends before.
bool hasAsciiDigits(QStringView text, qsizetype from, qsizetype count);
// The decimal number those digits write.
int asciiNumber(QStringView text, qsizetype from, qsizetype count);

// The numbers of a text that is exactly four ASCII digits, "-", two digits, "-", two digits,
// whether or not they name a real day.
std::optional<PayloadDay> readDayDigits(QStringView text);

// Whether month and day name a real day of the year (29 February only in leap years).
bool isRealDay(const PayloadDay &day);

// ISO weekday, 1 Monday .. 7 Sunday.
int isoWeekday(const PayloadDay &day);

} // namespace orvel
