#pragma once

#include <QString>
#include <optional>

namespace orvel {

// Money is a count of minor units (hundredths of the lira).

// The largest amount of one entry: 999.999.999.999,99 ₺, twelve whole digits. Far above
// any real budget, and small enough that the amounts of every entry a user could keep
// add up within 64 bits.
inline constexpr qint64 kBudgetMaxMinorUnits = 99999999999999;

// Display text: "123,45 ₺", "-2,50 ₺", "0,00 ₺"; no thousands separators.
QString formatBudgetMinorUnits(qint64 minorUnits);
// Amount field text: "12.50", "12.05", "12", "-0.05".
QString formatBudgetMinorUnitsForInput(qint64 minorUnits);
// The minor units of an amount field's text: digits, then optionally "." or "," and at
// most two digits; blanks inside are ignored, no sign or grouping. Nothing for any
// other text, and for amounts above kBudgetMaxMinorUnits.
std::optional<qint64> parseBudgetMinorUnits(const QString &text);

// The sum of two amounts, held at the 64-bit bounds where it would pass them: stored rows
// may come from elsewhere with any amount, and a total must never wrap.
qint64 addBudgetMinorUnits(qint64 a, qint64 b);

} // namespace orvel
