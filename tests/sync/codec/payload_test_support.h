#pragma once

#include "core/database/sqlite/sql_value.h"
#include "core/utils/json.h"
#include "golden_payloads.h"
#include "qstring_printing.h"
#include "sync/codec/canonical_payload_codec.h"
#include "sync/codec/canonical_payload_decoder.h"
#include "sync/codec/canonical_payload_exception.h"

#include <QString>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <vector>


namespace orvel::testing {

// One change to a golden row: a column set to a value, or taken out when there is none.
struct ColumnEdit {
    QString column;
    std::optional<SqlValue> value;
};

// One change to a golden payload: a key set to the JSON the text writes, or taken out.
struct KeyEdit {
    const char *key;
    const char *json; // nullptr takes the key out
};

inline SqlRow editedRow(SqlRow row, const std::vector<ColumnEdit> &edits)
{
    for (const ColumnEdit &edit : edits) {
        if (edit.value) {
            row.set(edit.column, *edit.value);
            continue;
        }
        SqlRow without;
        for (const auto &[column, value] : row.entries()) {
            if (column != edit.column)
                without.set(column, value);
        }
        row = without;
    }
    return row;
}

inline Json editedPayload(Json payload, const std::vector<KeyEdit> &edits)
{
    for (const KeyEdit &edit : edits) {
        if (edit.json)
            payload[edit.key] = parseJsonUtf8(edit.json);
        else
            payload.erase(edit.key);
    }
    return payload;
}

inline Json goldenJson(const char *name)
{
    return parseJsonUtf8(goldenPayload(name).payload);
}

// The golden row of `name` after the edits, encoded with the golden sync ids.
inline Json encodeEdited(const char *name, const std::vector<ColumnEdit> &edits)
{
    const GoldenPayload &golden = goldenPayload(name);
    MemorySyncIdResolver resolver = goldenResolver();
    return CanonicalPayloadCodec(resolver).encode(golden.entityType, editedRow(*golden.row, edits));
}

// The message the encoder refuses the row with; a test failure when it encodes.
inline QString encoderRefusalOf(const QString &entityType, const SqlRow &row, LocalSyncIdResolver &resolver)
{
    try {
        CanonicalPayloadCodec(resolver).encode(entityType, row);
    } catch (const CanonicalPayloadCodecException &error) {
        return error.message();
    }
    ADD_FAILURE() << "the row encoded";
    return {};
}

// The message the encoder refuses the edited golden row with.
inline QString encoderRefusal(const char *name, const std::vector<ColumnEdit> &edits)
{
    const GoldenPayload &golden = goldenPayload(name);
    MemorySyncIdResolver resolver = goldenResolver();
    return encoderRefusalOf(golden.entityType, editedRow(*golden.row, edits), resolver);
}

inline QString decoderRefusalOf(const QString &entityType, const Json &payload)
{
    try {
        CanonicalPayloadDecoder().decode(entityType, payload);
    } catch (const CanonicalPayloadDecoderException &error) {
        return error.message();
    }
    ADD_FAILURE() << "the payload decoded";
    return {};
}

// The message the decoder refuses the edited golden payload with.
inline QString decoderRefusal(const char *name, const std::vector<KeyEdit> &edits)
{
    return decoderRefusalOf(goldenPayload(name).entityType, editedPayload(goldenJson(name), edits));
}

// The canonical map of the edited golden payload, as text.
inline std::string decodedMap(const char *name, const std::vector<KeyEdit> &edits)
{
    const GoldenPayload &golden = goldenPayload(name);
    return writeJsonUtf8(CanonicalPayloadDecoder().decode(golden.entityType, editedPayload(goldenJson(name), edits))->toMap());
}

// Cases of a refusal table.
struct RowRefusal {
    const char *golden;
    std::vector<ColumnEdit> edits;
    QString message;
};

struct PayloadRefusal {
    const char *golden;
    std::vector<KeyEdit> edits;
    QString message;
};

inline void expectEncoderRefusals(const std::vector<RowRefusal> &cases)
{
    for (const RowRefusal &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        EXPECT_EQ(encoderRefusal(c.golden, c.edits), c.message);
    }
}

inline void expectDecoderRefusals(const std::vector<PayloadRefusal> &cases)
{
    for (const PayloadRefusal &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        EXPECT_EQ(decoderRefusal(c.golden, c.edits), c.message);
    }
}

} // namespace orvel::testing
