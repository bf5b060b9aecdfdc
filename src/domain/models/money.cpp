/*
 * Turns amounts in minor units into text and back, and adds them without overflow. All of it is
 * integer arithmetic, so no rounding occurs.
 */
#include "domain/models/money.h"

#include "core/utils/text.h"

#include <QRegularExpression>
#include <limits>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

struct MoneyParts {
    QString sign;
    QString units;
    QString cents; // two digits
};

MoneyParts split(qint64 minorUnits)
{
    // Unsigned, so the most negative amount has a magnitude too.
    const quint64 magnitude = minorUnits < 0 ? 0 - quint64(minorUnits) : quint64(minorUnits);
    // The sign is kept apart because the units alone can lose it: -5 gives "-", "0" and "05".
    return {minorUnits < 0 ? u"-"_s : QString(), QString::number(magnitude / 100),
            QString::number(magnitude % 100).rightJustified(2, u'0')};
}

} // namespace

QString formatBudgetMinorUnits(qint64 minorUnits)
{
    const MoneyParts parts = split(minorUnits);
    return parts.sign + parts.units + u',' + parts.cents + u" \u20BA"_s;
}

QString formatBudgetMinorUnitsForInput(qint64 minorUnits)
{
    const MoneyParts parts = split(minorUnits);
    if (parts.cents == u"00"_s)
        return parts.sign + parts.units;
    return parts.sign + parts.units + u'.' + parts.cents;
}

std::optional<qint64> parseBudgetMinorUnits(const QString &text)
{
    QString compact = trimEcma(text);
    compact.remove(u' ');
    compact.remove(QChar(0x00A0));
    // \z matches only at the very end, whereas $ would also accept a trailing newline.
    static const QRegularExpression pattern(u"^([0-9]+)(?:[.,]([0-9]{0,2}))?\\z"_s);
    const QRegularExpressionMatch match = pattern.match(compact);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 units = match.captured(1).toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    // Padded on the right, so "12.5" means 50 hundredths and gives 1250; a missing fraction
    // becomes "00".
    const qint64 fraction = match.captured(2).leftJustified(2, u'0').toLongLong();
    // Refused like any unusable text, which the editors answer with "Geçerli bir tutar yazın.".
    if (units > (kBudgetMaxMinorUnits - fraction) / 100)
        return std::nullopt;
    return units * 100 + fraction;
}

qint64 addBudgetMinorUnits(qint64 a, qint64 b)
{
    constexpr qint64 largest = std::numeric_limits<qint64>::max();
    constexpr qint64 smallest = std::numeric_limits<qint64>::min();
    // The bounds are tested before adding because signed overflow is undefined behaviour.
    if (b > 0 && a > largest - b)
        return largest;
    if (b < 0 && a < smallest - b)
        return smallest;
    return a + b;
}

} // namespace orvel
