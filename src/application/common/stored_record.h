#pragma once

#include "core/database/sqlite/sql_value.h"
#include "core/utils/text.h"

#include <QStringView>

namespace orvel {

// The record as a store holds it once written: the file keeps a lone surrogate of a text as
// U+FFFD, so a command hands back that, not what it was given. Any other record, and any
// value that is not a record with a row codec, comes back as it is.
template <class T>
T asStoredRecord(T value)
{
    if constexpr (requires(const T &record, const SqlRow &row) {
                      { T::fromDatabaseMap(row) } -> std::convertible_to<T>;
                      { record.toDatabaseMap() } -> std::convertible_to<SqlRow>;
                  }) {
        const SqlRow given = value.toDatabaseMap();
        SqlRow stored;
        // A row codec may leave the id to the database; the record keeps the one it was given.
        if constexpr (requires { SqlValue(*value.id()); }) {
            if (value.id())
                stored.set(QStringLiteral("id"), SqlValue(*value.id()));
        }
        bool repaired = false;
        for (const auto &[column, field] : given.entries()) {
            if (field.isText() && !QStringView(field.toText()).isValidUtf16()) {
                stored.set(column, SqlValue(replaceLoneSurrogates(field.toText())));
                repaired = true;
            } else {
                stored.set(column, field);
            }
        }
        if (repaired)
            return T::fromDatabaseMap(stored);
    }
    return value;
}

} // namespace orvel
