// The routine's and the recurring series' completion tokens: one payload for both, a token's sync
// id, its parent's sync id, the day and when it was completed, told apart by their table and
// column names and by how the stored day is sent.
#include "sync/codec/routine_completion_token_payload.h"
#include "sync/codec/task_recurrence_completion_token_payload.h"

#include "sync/codec/payload_instant.h"
#include "sync/codec/payload_json.h"
#include "sync/codec/payload_map_reader.h"
#include "sync/codec/payload_row_reader.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Fields is the decoded struct of one token kind. Everything that differs between the kinds sits
// in this table, so the three templates below hold the logic once and contain no branch on the
// type.
template <class Fields>
struct CompletionTokenKind {
    QString table;
    // Holds the parent's local id; parentTable is where that id is looked up, and parentKey is the
    // payload key that receives the resulting sync id.
    QString parentColumn;
    QString parentTable;
    const char *parentKey;
    QString dateColumn;
    const char *dateKey;
    // The routine's tokens send the stored day unchanged; a series' tokens send it canonical.
    bool canonicalDate;
    // These two are pointers to members: through them the same decoder line fills routineSyncId in
    // one struct and seriesSyncId in the other.
    QString Fields::*parentSyncId;
    QString Fields::*date;
};

// The values are matched to the members by position, so a member added or moved in
// CompletionTokenKind must be added or moved in both constants.
const CompletionTokenKind<CanonicalRoutineCompletionTokenFields> kRoutineTokens{
    u"routine_completion_tokens"_s, u"routine_id"_s, u"routines"_s, "routine_sync_id", u"date"_s, "date", false,
    &CanonicalRoutineCompletionTokenFields::routineSyncId, &CanonicalRoutineCompletionTokenFields::date};
// With this table, a row whose series_id is 7 has 7 looked up in task_recurrence_series, and the
// sync id found there is sent as series_sync_id.
const CompletionTokenKind<CanonicalTaskRecurrenceCompletionTokenFields> kSeriesTokens{
    u"task_recurrence_completion_tokens"_s, u"series_id"_s, u"task_recurrence_series"_s, "series_sync_id",
    u"occurrence_date"_s, "occurrence_date", true, &CanonicalTaskRecurrenceCompletionTokenFields::seriesSyncId,
    &CanonicalTaskRecurrenceCompletionTokenFields::occurrenceDate};

template <class Fields>
Json encodeToken(const CompletionTokenKind<Fields> &kind, const SqlRow &row, LocalSyncIdResolver &resolver)
{
    const PayloadRowReader r(kind.table, row, resolver,
                             {u"id"_s, kind.parentColumn, kind.dateColumn, u"completed_at"_s, u"sync_id"_s});
    Json payload = payloadHeader(r.syncId());
    payload[kind.parentKey] = nullableTextValue(r.resolveRelation(kind.parentColumn, kind.parentTable));
    payload[kind.dateKey] =
        textValue(kind.canonicalDate ? r.canonicalDate(kind.dateColumn) : r.requiredString(kind.dateColumn));
    payload["completed_at"] = encoderUtcValue(r.timestamp(u"completed_at"_s));
    return payload;
}

template <class Fields>
CanonicalPayloadOf<Fields> decodeToken(const CompletionTokenKind<Fields> &kind, const Json &payload)
{
    // The key list is built on each call because two of its names depend on the kind. For a
    // routine it is payload_version, sync_id, routine_sync_id, date and completed_at.
    const PayloadMapReader map(kind.table, payload,
                               {"payload_version", "sync_id", kind.parentKey, kind.dateKey, "completed_at"});
    map.payloadVersion();
    Fields f;
    f.syncId = map.syncId();
    f.*kind.parentSyncId = map.syncId(kind.parentKey);
    // Both kinds are read through requiredDate; the canonicalDate flag matters to the encoder
    // alone.
    f.*kind.date = map.requiredDate(kind.dateKey);
    f.completedAt = map.timestamp("completed_at");
    return CanonicalPayloadOf<Fields>(std::move(f));
}

// The reverse of decodeToken: it must write the same keys that decodeToken lists. The day goes out
// exactly as the fields hold it.
template <class Fields>
Json tokenMap(const CompletionTokenKind<Fields> &kind, const Fields &f)
{
    Json map = payloadHeader(f.syncId);
    map[kind.parentKey] = textValue(f.*kind.parentSyncId);
    map[kind.dateKey] = textValue(f.*kind.date);
    map["completed_at"] = textValue(canonicalUtcText(f.completedAt));
    return map;
}

} // namespace

Json encodeRoutineCompletionTokenPayload(const SqlRow &row, LocalSyncIdResolver &resolver)
{
    // The constant passed here is all that selects the kind. The result is plain Json for both
    // kinds, so passing the other constant would still compile and read the wrong table's columns.
    return encodeToken(kRoutineTokens, row, resolver);
}

CanonicalRoutineCompletionTokenPayload decodeRoutineCompletionTokenPayload(const Json &payload)
{
    return decodeToken(kRoutineTokens, payload);
}

Json canonicalPayloadMap(const CanonicalRoutineCompletionTokenFields &fields) { return tokenMap(kRoutineTokens, fields); }

Json encodeTaskRecurrenceCompletionTokenPayload(const SqlRow &row, LocalSyncIdResolver &resolver)
{
    return encodeToken(kSeriesTokens, row, resolver);
}

CanonicalTaskRecurrenceCompletionTokenPayload decodeTaskRecurrenceCompletionTokenPayload(const Json &payload)
{
    return decodeToken(kSeriesTokens, payload);
}

Json canonicalPayloadMap(const CanonicalTaskRecurrenceCompletionTokenFields &fields)
{
    // Here the compiler does check the pairing: tokenMap deduces Fields from both arguments, and a
    // constant of the other kind would not match.
    return tokenMap(kSeriesTokens, fields);
}

} // namespace orvel
