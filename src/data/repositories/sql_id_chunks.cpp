/*
 * Splits work over many ids or rows into batches and builds the placeholder text each batch needs.
 * The callbacks run one after another inside the loop, so an exception from one of them ends the
 * loop and the later batches do not run.
 */
#include "data/repositories/sql_id_chunks.h"

#include <algorithm>

namespace orvel {

QString sqlPlaceholders(std::size_t count)
{
    QString text;
    text.reserve(qsizetype(count * 2));
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0)
            text += QLatin1Char(',');
        text += QLatin1Char('?');
    }
    return text;
}

QString sqlValueTuples(std::size_t rows, std::size_t columns)
{
    const QString tuple = QLatin1Char('(') + sqlPlaceholders(columns) + QLatin1Char(')');
    QString text;
    text.reserve(qsizetype(rows) * (tuple.size() + 1));
    for (std::size_t i = 0; i < rows; ++i) {
        if (i > 0)
            text += QLatin1Char(',');
        text += tuple;
    }
    return text;
}

void forEachIdChunk(const std::vector<qint64> &ids,
                    const std::function<void(const QString &placeholders, const std::vector<SqlValue> &values)> &run,
                    std::size_t chunkSize)
{
    // A chunk size of 0 would never advance `from`, so it counts as 1.
    chunkSize = std::max<std::size_t>(chunkSize, 1);
    for (std::size_t from = 0; from < ids.size(); from += chunkSize) {
        // For 1200 ids in chunks of 500 the slices start at 0, 500 and 1000, the last with 200
        // ids.
        const std::size_t to = std::min(ids.size(), from + chunkSize);
        const std::vector<SqlValue> values(ids.begin() + std::ptrdiff_t(from), ids.begin() + std::ptrdiff_t(to));
        run(sqlPlaceholders(to - from), values);
    }
}

void forEachRowSlice(std::size_t rows, std::size_t columns,
                     const std::function<void(const QString &tuples, std::size_t first, std::size_t count)> &run,
                     std::size_t maxValues)
{
    // With 900 values and 7 columns a slice has 128 rows. The inner max prevents a division by
    // zero, the outer one keeps the loop advancing when a single row exceeds `maxValues`.
    const std::size_t sliceRows = std::max<std::size_t>(maxValues / std::max<std::size_t>(columns, 1), 1);
    QString fullSlice;
    for (std::size_t first = 0; first < rows; first += sliceRows) {
        const std::size_t count = std::min(rows - first, sliceRows);
        // Full slices share one text, built once; a shorter last slice gets its own.
        if (count == sliceRows && fullSlice.isEmpty())
            fullSlice = sqlValueTuples(count, columns);
        run(count == sliceRows ? fullSlice : sqlValueTuples(count, columns), first, count);
    }
}

} // namespace orvel
