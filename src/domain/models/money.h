#pragma once

#include <QString>
#include <optional>

namespace orvel {

// Money is a count of minor units (hundredths of the lira).

// Display text: "123,45 ₺", "-2,50 ₺", "0,00 ₺"; no thousands separators.
QString formatBudgetMinorUnits(qint64 minorUnits);
// Amount field text: "12.50", "12.05", "12", "-0.05".
QString formatBudgetMinorUnitsForInput(qint64 minorUnits);
// The minor units of an amount field's text: digits, then optionally "." or "," and at
// most two digits; blanks inside are ignored, no sign or grouping. Nothing for any
// other text, and for amounts whose minor units do not fit 64 bits.
std::optional<qint64> parseBudgetMinorUnits(const QString &text);

} // namespace orvel
