/*
 * Converts a budget entry between its local row, its wire payload and its typed fields, applying
 * the same amount and type rules in both directions. The encoder validates the columns before it
 * starts the payload, though the date and creation time are read while it is being filled. The
 * decoder validates the map into fields, from which canonicalPayloadMap can rebuild the map. The
 * category travels as plain text, so no other row has to be looked up for it here.
 */
#include "sync/codec/budget_entry_payload.h"

#include "core/utils/text.h"
#include "domain/models/budget_entry_type.h"
#include "sync/codec/payload_instant.h"
#include "sync/codec/payload_json.h"
#include "sync/codec/payload_map_reader.h"
#include "sync/codec/payload_row_reader.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

const std::vector<QString> kBudgetEntryColumns = {u"id"_s,       u"entry_type"_s, u"title"_s,
                                                  u"amount_minor"_s, u"category"_s, u"entry_date"_s,
                                                  u"note"_s,     u"created_at"_s, u"sync_id"_s};
const std::vector<const char *> kBudgetEntryKeys = {"payload_version", "sync_id",    "entry_type",
                                                    "title",           "amount_minor", "category",
                                                    "entry_date",      "note",       "created_at"};
// Shared by the encoder and the decoder, so a bad type is refused in the same words whether it
// comes from a row or from a payload.
const QString kEntryTypeFault = u"budget_entries.entry_type income veya expense olmalı."_s;
const QString kNegativeEntryAmount = u"budget_entries.amount_minor negatif olamaz."_s;

// A text counts as an entry type when the enum's code table knows it; the parsed value is dropped
// because the payload carries the text itself.
bool isEntryType(const QString &text)
{
    return fromCode<BudgetEntryType>(text).has_value();
}

} // namespace

Json encodeBudgetEntryPayload(const SqlRow &row, LocalSyncIdResolver &resolver)
{
    const PayloadRowReader r(u"budget_entries"_s, row, resolver, kBudgetEntryColumns);
    const QString entryType = r.requiredString(u"entry_type"_s);
    if (!isEntryType(entryType))
        r.fail(kEntryTypeFault);
    const QString title = r.requiredString(u"title"_s);
    // The trim serves only the blank test. The title is measured and sent as stored, so " Rent "
    // keeps its blanks and counts as 6 characters.
    if (trimUnicode(title).isEmpty() || title.size() > 500)
        r.fail(u"budget_entries.title boş olamaz ve en fazla 500 karakter olabilir."_s);
    const qint64 amount = r.requiredInteger(u"amount_minor"_s);
    // Zero is allowed and only negative amounts are refused, since entry_type tells income from
    // expense and the amount needs no sign.
    if (amount < 0)
        r.fail(kNegativeEntryAmount);
    const QString category = trimUnicode(r.requiredString(u"category"_s));
    // An empty category passes, unlike an empty title. The trimmed text is what gets measured and
    // sent.
    if (category.size() > 500)
        r.fail(u"budget_entries.category en fazla 500 karakter olabilir."_s);
    const QString note = r.requiredString(u"note"_s);
    if (note.size() > 100000)
        r.fail(u"budget_entries.note en fazla 100000 karakter olabilir."_s);
    Json payload = payloadHeader(r.syncId());
    payload["entry_type"] = textValue(entryType);
    payload["title"] = textValue(title);
    payload["amount_minor"] = amount;
    payload["category"] = textValue(category);
    payload["entry_date"] = textValue(r.calendarDate(u"entry_date"_s));
    payload["note"] = textValue(note);
    payload["created_at"] = encoderUtcValue(r.timestamp(u"created_at"_s));
    return payload;
}

CanonicalBudgetEntryPayload decodeBudgetEntryPayload(const Json &payload)
{
    const PayloadMapReader map(u"budget_entries"_s, payload, kBudgetEntryKeys);
    CanonicalBudgetEntryFields f;
    // The limit of 7 is the length of "expense", the longer of the two accepted words; the enum
    // check then refuses other short texts.
    f.entryType = map.text("entry_type", 7);
    if (!isEntryType(f.entryType))
        map.fail(kEntryTypeFault);
    f.amountMinor = map.integer("amount_minor");
    if (f.amountMinor < 0)
        map.fail(kNegativeEntryAmount);
    // Type and amount are checked ahead of the version and sync id, so a payload with several
    // faults reports the earlier one in this order.
    map.payloadVersion();
    f.syncId = map.syncId();
    f.title = map.text("title", 500);
    // Category and note may be blank, which has to be said explicitly; the title above is read
    // without that permission. The category is trimmed here as well, so fields from any sender
    // hold the same form.
    f.category = trimUnicode(map.text("category", 500, BlankText::allowed));
    f.entryDate = map.requiredDate("entry_date");
    f.note = map.text("note", 100000, BlankText::allowed);
    f.createdAt = map.timestamp("created_at");
    return CanonicalBudgetEntryPayload(std::move(f));
}

Json canonicalPayloadMap(const CanonicalBudgetEntryFields &f)
{
    Json map = payloadHeader(f.syncId);
    map["entry_type"] = textValue(f.entryType);
    map["title"] = textValue(f.title);
    map["amount_minor"] = f.amountMinor;
    map["category"] = textValue(f.category);
    map["entry_date"] = textValue(f.entryDate);
    map["note"] = textValue(f.note);
    map["created_at"] = textValue(canonicalUtcText(f.createdAt));
    return map;
}

} // namespace orvel
