/*
 * Doubles every quote character inside a text before wrapping it in the same character, so a'b
 * becomes 'a''b' as SQL text.
 */
#include "core/database/sqlite/sql_quoting.h"

namespace orvel {
namespace {

QString quoted(const QString &text, QChar quote)
{
    QString result = text;
    result.replace(quote, QString(2, quote));
    return quote + result + quote;
}

} // namespace

QString quoteSqlIdentifier(const QString &name) { return quoted(name, QLatin1Char('"')); }

QString quoteSqlText(const QString &text) { return quoted(text, QLatin1Char('\'')); }

} // namespace orvel
