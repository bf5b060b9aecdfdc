#pragma once

#include "core/database/sqlite/sql_value.h"
#include "core/utils/json.h"
#include "sync/released_sync_entities.h"

#include <exception>
#include <optional>
#include <vector>

namespace orvel {

class SqlConnection;

// One outbox row after materialisation: the row with its canonical payload_json and
// "payload_is_canonical" 1, the row unchanged when there was nothing to build, or the
// refusal that kept this row, and only this row, from a payload.
struct MaterializedOutboxRow {
    SqlRow row;
    std::exception_ptr refusal;
    QString refusalMessage;
    // Refused because the upsert's local row no longer exists.
    bool localRowGone = false;
    // The value payload_json was written from, so a digest of it needs no second parse.
    std::optional<Json> payload = std::nullopt;
};

// Builds the canonical payloads of a batch of outbox rows from the local rows as they are now,
// inside the caller's transaction: every local row, child row and referenced sync id the batch
// needs is read in one query per table, then each row is encoded on its own and its payload
// stored when it changed, unless the batch's PayloadWrite leaves that to the caller. A row that
// cannot be encoded is refused alone; database errors end the batch.
class OutboxPayloadMaterializer {
public:
    // Whether the batch writes the payloads it built back to their outbox rows, leaves them to a
    // caller that rewrites those rows anyway (the claim stores them with its lease), or writes no
    // text at all for a caller that needs the payload values alone (a digest of each).
    enum class PayloadWrite { stored, leftToCaller, valueOnly };
    // Whether each payload must also pass its entity's decoder, as on every device that pulls it:
    // a push checks, so a payload the others would refuse fails its own row here instead of
    // every pull there. A conflict record and a receipt's digest take the local payload as it is.
    enum class PayloadCheck { encoder, encoderAndDecoder };

    explicit OutboxPayloadMaterializer(ReleasedSyncEntities released) : _released(std::move(released)) {}

    std::vector<MaterializedOutboxRow> materialize(SqlConnection &transaction, const std::vector<SqlRow> &rows,
                                                   PayloadWrite write = PayloadWrite::stored,
                                                   PayloadCheck check = PayloadCheck::encoder) const;
    // The payload of one queued row, for a conflict record; its refusal is thrown. An upsert
    // whose local row is gone has no local side left: "null", as a delete's payload.
    QString captureConflictPayload(SqlConnection &transaction, const SqlRow &row) const;

private:
    ReleasedSyncEntities _released;
};

} // namespace orvel
