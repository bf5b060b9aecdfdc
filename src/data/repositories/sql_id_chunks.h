#pragma once

#include "core/database/sqlite/sql_value.h"

#include <QString>
#include <cstddef>
#include <functional>
#include <vector>

namespace orvel {

// The most ids one "IN (...)" list binds: far below SQLite's limit on bound variables in
// any build (999 in the oldest), with room for the statement's other parameters.
inline constexpr std::size_t kSqlIdChunkSize = 500;

// "?,?,?": one placeholder per value, for a list inside "IN (" and ")".
QString sqlPlaceholders(std::size_t count);

// "(?,?),(?,?)": `rows` tuples of `columns` placeholders each, for the "VALUES" list that
// lets one statement read or write a whole batch of rows.
QString sqlValueTuples(std::size_t rows, std::size_t columns);

// Runs `run` once per consecutive slice of at most `chunkSize` ids, in order, with the
// slice's placeholder list and its ids as values; not at all for no ids. A statement over
// a large selection then never exceeds the variable limit.
void forEachIdChunk(const std::vector<qint64> &ids,
                    const std::function<void(const QString &placeholders, const std::vector<SqlValue> &values)> &run,
                    std::size_t chunkSize = kSqlIdChunkSize);

// The most values the rows of one multi-row statement bind: below the oldest variable limit
// (999), with room for the few other parameters such a statement takes.
inline constexpr std::size_t kSqlRowSliceValues = 900;

// Runs `run` once per consecutive slice of `rows` rows of `columns` values each, in order, with
// the slice's "VALUES" list (sqlValueTuples), the index of its first row and its row count; a
// slice binds at most `maxValues` values, but always holds at least one row. Not at all for no
// rows.
void forEachRowSlice(std::size_t rows, std::size_t columns,
                     const std::function<void(const QString &tuples, std::size_t first, std::size_t count)> &run,
                     std::size_t maxValues = kSqlRowSliceValues);

} // namespace orvel
