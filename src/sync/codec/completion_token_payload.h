#pragma once

#include "core/database/sqlite/sql_value.h"
#include "core/utils/instant.h"
#include "core/utils/json.h"

#include <QString>

#include <vector>

namespace orvel {

class LocalSyncIdResolver;

// A completion token marks one day of a parent (a routine, a recurring series) as done. Both kinds
// share one payload: the token's sync id, its parent's sync id, the day and when it was completed;
// they differ only in their table and column names and in how the stored day is sent.
struct CompletionTokenShape {
    QString table;
    QString parentColumn;
    QString parentTable;
    const char *parentKey;
    QString dateColumn;
    const char *dateKey;
    // The routine's tokens send the stored day unchanged; a series' tokens send it canonical.
    bool canonicalDate;

    std::vector<QString> columns() const;
    std::vector<const char *> keys() const;
};

struct CompletionTokenFields {
    QString syncId;
    QString parentSyncId;
    QString date;
    Instant completedAt;
};

Json encodeCompletionTokenPayload(const CompletionTokenShape &shape, const SqlRow &row, LocalSyncIdResolver &resolver);
CompletionTokenFields decodeCompletionTokenFields(const CompletionTokenShape &shape, const Json &payload);
Json completionTokenPayloadMap(const CompletionTokenShape &shape, const CompletionTokenFields &fields);

} // namespace orvel
