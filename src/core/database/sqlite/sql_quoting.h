#pragma once

#include <QString>

namespace orvel {

// `name` as a double-quoted SQL identifier, inner double quotes doubled.
QString quoteSqlIdentifier(const QString &name);
// `text` as a single-quoted SQL text literal, inner single quotes doubled.
QString quoteSqlText(const QString &text);

} // namespace orvel
