/*
 * Turns local note folder, document and link rows into Sync JSON and reads such JSON back, leaving
 * the field rules to the notes wire types. An encoder gathers the row's values under the wire's
 * key names, then passes that object through the wire's fromJson and toJson, so it returns only
 * what the wire reader has accepted. A decoder runs the same fromJson step and wraps the resulting
 * wire value. Encoders refuse with CanonicalPayloadCodecException and decoders with
 * CanonicalPayloadDecoderException, both through one shared helper.
 */
#include "sync/codec/note_payloads.h"

#include "core/errors/errors.h"
#include "sync/codec/canonical_payload_exception.h"
#include "sync/codec/payload_json.h"
#include "sync/codec/payload_row_reader.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

const QString kNoteLinkFault = u"Not bağlantısı geçersiz."_s;
const QString kNoteWireFault = u"Not Sync belgesi geçersiz."_s;

// Handed to the row reader as the folder row's columns; revision is among them but is not copied
// into the payload.
const std::vector<QString> kNoteFolderColumns = {u"id"_s,         u"sync_id"_s,    u"revision"_s,   u"created_at"_s,
                                             u"updated_at"_s, u"trashed_at"_s, u"name"_s,       u"parent_id"_s};
// Here title_search and columns_json, like revision, stay out of the payload.
const std::vector<QString> kNoteDocumentColumns = {u"id"_s,         u"sync_id"_s,      u"revision"_s,  u"created_at"_s,
                                               u"updated_at"_s, u"trashed_at"_s,   u"title"_s,     u"title_search"_s,
                                               u"folder_id"_s,  u"columns_json"_s, u"content"_s};
// The exact column set of a link row: encodeNoteLinkPayload refuses a row with one more or one
// less.
const std::vector<QString> kNoteLinkColumns = {u"id"_s, u"sync_id"_s, u"note_id"_s, u"category_sync_id"_s,
                                           u"idea_sync_id"_s};

// The exception type is a parameter because encoders and decoders share this step. Only a
// FormatError is translated, and its own message gives way to the fixed refusal; other errors pass
// through unchanged.
template <class Wire, class Exception>
Wire readWire(const Json &value, const QString &refusal)
{
    try {
        return Wire::fromJson(value);
    } catch (const FormatError &) {
        throw Exception(refusal);
    }
}

// The envelope and times every folder and document row starts with; the ids are text.
Json noteWireInput(const PayloadRowReader &r)
{
    const SqlValue &id = r.required(u"id"_s);
    const SqlValue &syncId = r.required(u"sync_id"_s);
    // The text checks come first so that toText is compared only on text values.
    if (!id.isText() || !syncId.isText() || id.toText() != syncId.toText())
        r.fail(u"Not Sync kimliği eşleşmiyor."_s);
    Json input = payloadHeader(syncId.toText());
    // A null trashed_at is still written, as JSON null, so the wire reader finds the key either
    // way.
    for (const QString &column : {u"created_at"_s, u"updated_at"_s, u"trashed_at"_s})
        input[jsonString(column)] = sqlValueJson(r.required(column));
    return input;
}

// The content the outbox puts into the row as JSON text; anything else the wire refuses.
Json contentJson(const SqlValue &content)
{
    if (!content.isText())
        return sqlValueJson(content);
    try {
        // Parsing makes the content a nested JSON value; passed on as text it would arrive as one
        // quoted string.
        return parseJson(content.toText());
    } catch (const FormatError &) {
        throw CanonicalPayloadCodecException(kNoteWireFault);
    }
}

} // namespace

Json encodeNoteFolderPayload(const SqlRow &row, LocalSyncIdResolver &resolver)
{
    const PayloadRowReader r(u"note_folders"_s, row, resolver, kNoteFolderColumns, {}, RowIdColumn::syncIdText);
    Json input = noteWireInput(r);
    input["name"] = sqlValueJson(r.required(u"name"_s));
    // No resolver call is needed: a folder's local id is its sync id, as noteWireInput demands, so
    // parent_id already holds the value to send. A null parent stays null.
    input["parent_sync_id"] = sqlValueJson(r.required(u"parent_id"_s));
    return readWire<NoteFolderWire, CanonicalPayloadCodecException>(input, kNoteWireFault).toJson();
}

Json encodeNoteDocumentPayload(const SqlRow &row, LocalSyncIdResolver &resolver)
{
    const PayloadRowReader r(u"note_documents"_s, row, resolver, kNoteDocumentColumns, {}, RowIdColumn::syncIdText);
    Json input = noteWireInput(r);
    input["title"] = sqlValueJson(r.required(u"title"_s));
    input["folder_sync_id"] = sqlValueJson(r.required(u"folder_id"_s));
    input["content"] = contentJson(r.required(u"content"_s));
    return readWire<NoteDocumentWire, CanonicalPayloadCodecException>(input, kNoteWireFault).toJson();
}

// Checks the row by hand instead of through PayloadRowReader, so that a refusal from these checks
// carries the link message. The resolver is unused because the row already holds the sync ids of
// its targets.
Json encodeNoteLinkPayload(const SqlRow &row, LocalSyncIdResolver &)
{
    const auto fail = [] { throw CanonicalPayloadCodecException(kNoteLinkFault); };
    // The listed names are distinct, so an equal count together with each name being found leaves
    // no room for an unlisted column.
    if (row.entries().size() != kNoteLinkColumns.size())
        fail();
    for (const QString &column : kNoteLinkColumns) {
        if (!row.contains(column))
            fail();
    }
    const SqlValue &id = row.value(u"id"_s);
    const SqlValue &syncId = row.value(u"sync_id"_s);
    const SqlValue &category = row.value(u"category_sync_id"_s);
    const SqlValue &idea = row.value(u"idea_sync_id"_s);
    // The last test demands exactly one target: with both null it compares true with true, with
    // both set false with false, and either way the row is refused.
    if (!syncId.isText() || !id.isText() || id.toText() != syncId.toText() || category.isNull() == idea.isNull())
        fail();
    Json input = payloadHeader(syncId.toText());
    input["note_sync_id"] = sqlValueJson(row.value(u"note_id"_s));
    // Exactly one of the two is set by now, so a null category means the link points at an idea.
    input["target_type"] = category.isNull() ? "creator_idea" : "category";
    input["target_sync_id"] = sqlValueJson(category.isNull() ? idea : category);
    return readWire<NoteLinkWire, CanonicalPayloadCodecException>(input, kNoteLinkFault).toJson();
}

CanonicalNoteFolderPayload decodeNoteFolderPayload(const Json &payload)
{
    return CanonicalNoteFolderPayload(readWire<NoteFolderWire, CanonicalPayloadDecoderException>(payload, kNoteWireFault));
}

CanonicalNoteDocumentPayload decodeNoteDocumentPayload(const Json &payload)
{
    return CanonicalNoteDocumentPayload(
        readWire<NoteDocumentWire, CanonicalPayloadDecoderException>(payload, kNoteWireFault));
}

// Differs from the folder and document decoders in its message, kNoteLinkFault.
CanonicalNoteLinkPayload decodeNoteLinkPayload(const Json &payload)
{
    return CanonicalNoteLinkPayload(readWire<NoteLinkWire, CanonicalPayloadDecoderException>(payload, kNoteLinkFault));
}

} // namespace orvel
