/*
 * Builds one tuple and repeats it: 2 rows of 1 column give "(?), (?)", and 0 rows an empty string.
 */
#include "sync/sql_value_tuples.h"

#include <QStringList>

namespace orvel {

QString sqlValueTuples(std::size_t rows, std::size_t columns)
{
    const QStringList placeholders(qsizetype(columns), QStringLiteral("?"));
    const QString tuple = QLatin1Char('(') + placeholders.join(QStringLiteral(", ")) + QLatin1Char(')');
    return QStringList(qsizetype(rows), tuple).join(QStringLiteral(", "));
}

} // namespace orvel
