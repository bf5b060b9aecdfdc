/*
 * Converts a recurring budget charge between its local row, its wire payload and its typed fields.
 * The encoder reads and checks columns, then fills a payload that starts with the common header;
 * the decoder reads the same keys back into fields, and canonicalPayloadMap turns those fields
 * into a map. Both directions share the fault texts for the amount and the billing cycle. A check
 * that fails ends the conversion, so no partly filled payload or field set reaches the caller.
 */
#include "sync/codec/budget_subscription_payload.h"

#include "core/utils/text.h"
#include "domain/models/subscription_billing_cycle.h"
#include "sync/codec/payload_instant.h"
#include "sync/codec/payload_json.h"
#include "sync/codec/payload_map_reader.h"
#include "sync/codec/payload_row_reader.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// These are the column names of the local table. The local id is listed here but has no
// counterpart in kSubscriptionKeys, because a row is identified on the wire by its sync id.
const std::vector<QString> kSubscriptionColumns = {
    u"id"_s,       u"name"_s, u"amount_minor"_s, u"billing_cycle"_s, u"next_billing_date"_s,
    u"category"_s, u"note"_s, u"is_active"_s,    u"created_at"_s,    u"sync_id"_s,
};
const std::vector<const char *> kSubscriptionKeys = {
    "payload_version", "sync_id",  "name", "amount_minor", "billing_cycle", "next_billing_date",
    "category",        "note",     "is_active", "created_at",
};
const QString kSubscriptionAmountFault = u"budget_subscriptions.amount_minor sıfırdan büyük olmalı."_s;
const QString kBillingCycleFault = u"budget_subscriptions.billing_cycle monthly veya yearly olmalı."_s;

// Asks the enum's code table instead of comparing words here, so encoder and decoder accept
// exactly the same cycles. A new cycle would also touch the fault text and the length limit in the
// decoder.
bool isBillingCycle(const QString &text)
{
    return fromCode<SubscriptionBillingCycle>(text).has_value();
}

} // namespace

Json encodeBudgetSubscriptionPayload(const SqlRow &row, LocalSyncIdResolver &resolver)
{
    const PayloadRowReader r(u"budget_subscriptions"_s, row, resolver, kSubscriptionColumns);
    const QString name = trimUnicode(r.requiredString(u"name"_s));
    // The name was trimmed before this test, so blanks alone are refused and surrounding blanks do
    // not count towards the 500.
    if (name.isEmpty() || name.size() > 500)
        r.fail(u"budget_subscriptions.name boş olamaz ve en fazla 500 karakter olabilir."_s);
    const qint64 amount = r.requiredInteger(u"amount_minor"_s);
    // A charge must be at least one minor unit: 1 passes and 0 is refused, whereas a budget entry
    // may be 0.
    if (amount < 1)
        r.fail(kSubscriptionAmountFault);
    const QString billingCycle = r.requiredString(u"billing_cycle"_s);
    if (!isBillingCycle(billingCycle))
        r.fail(kBillingCycleFault);
    const QString category = trimUnicode(r.requiredString(u"category"_s));
    // Only the length is limited; a subscription without a category is valid and sends an empty
    // text.
    if (category.size() > 500)
        r.fail(u"budget_subscriptions.category en fazla 500 karakter olabilir."_s);
    // The note is neither trimmed nor required to hold text, so its blanks and line breaks are
    // sent as stored.
    const QString note = r.requiredString(u"note"_s);
    if (note.size() > 100000)
        r.fail(u"budget_subscriptions.note en fazla 100000 karakter olabilir."_s);
    Json payload = payloadHeader(r.syncId());
    payload["name"] = textValue(name);
    payload["amount_minor"] = amount;
    payload["billing_cycle"] = textValue(billingCycle);
    payload["next_billing_date"] = textValue(r.calendarDate(u"next_billing_date"_s));
    payload["category"] = textValue(category);
    payload["note"] = textValue(note);
    // The row reader turns the stored flag into a JSON boolean, the form the decoder asks for with
    // its own boolean read.
    payload["is_active"] = r.sqliteBoolean(u"is_active"_s);
    payload["created_at"] = encoderUtcValue(r.timestamp(u"created_at"_s));
    return payload;
}

CanonicalBudgetSubscriptionPayload decodeBudgetSubscriptionPayload(const Json &payload)
{
    const PayloadMapReader map(u"budget_subscriptions"_s, payload, kSubscriptionKeys);
    CanonicalBudgetSubscriptionFields f;
    // Amount and cycle come first, so their faults are reported before a wrong version or sync id.
    // The order affects only which message a payload with several faults gets.
    f.amountMinor = map.integer("amount_minor");
    if (f.amountMinor < 1)
        map.fail(kSubscriptionAmountFault);
    // Both "monthly" and "yearly" fit the limit of 7, "monthly" exactly; a longer cycle word would
    // need a higher limit.
    f.billingCycle = map.text("billing_cycle", 7);
    if (!isBillingCycle(f.billingCycle))
        map.fail(kBillingCycleFault);
    map.payloadVersion();
    f.syncId = map.syncId();
    f.name = map.text("name", 500);
    f.nextBillingDate = map.requiredDate("next_billing_date");
    // Trimmed after reading, so " Music " from a sender is held as "Music"; blank text is allowed
    // and becomes empty.
    f.category = trimUnicode(map.text("category", 500, BlankText::allowed));
    f.note = map.text("note", 100000, BlankText::allowed);
    f.isActive = map.boolean("is_active");
    f.createdAt = map.timestamp("created_at");
    // Moves the checked fields into the payload object, which offers them only as const from then
    // on.
    return CanonicalBudgetSubscriptionPayload(std::move(f));
}

// Takes fields that the decoder has already checked and therefore tests nothing itself. The time
// is written through canonicalUtcText, so equal instants give equal text however the sender wrote
// them.
Json canonicalPayloadMap(const CanonicalBudgetSubscriptionFields &f)
{
    Json map = payloadHeader(f.syncId);
    map["name"] = textValue(f.name);
    map["amount_minor"] = f.amountMinor;
    map["billing_cycle"] = textValue(f.billingCycle);
    map["next_billing_date"] = textValue(f.nextBillingDate);
    map["category"] = textValue(f.category);
    map["note"] = textValue(f.note);
    map["is_active"] = f.isActive;
    map["created_at"] = textValue(canonicalUtcText(f.createdAt));
    return map;
}

} // namespace orvel
