/*
 * Converts a budget category between its local row, its wire payload and its typed fields.
 * Encoding checks the row and writes the payload directly, without building the typed fields;
 * decoding checks an inbound payload and fills them, and canonicalPayloadMap writes them out
 * again. The first failed check ends either conversion, and nothing is kept between calls.
 */
#include "sync/codec/budget_category_payload.h"

#include "core/utils/text.h"
#include "sync/codec/payload_instant.h"
#include "sync/codec/payload_json.h"
#include "sync/codec/payload_map_reader.h"
#include "sync/codec/payload_row_reader.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

const std::vector<QString> kBudgetCategoryColumns = {u"id"_s,         u"name"_s,       u"normalized_name"_s,
                                                     u"sort_order"_s, u"created_at"_s, u"updated_at"_s,
                                                     u"sync_id"_s};
const std::vector<const char *> kBudgetCategoryKeys = {"payload_version", "sync_id",    "name",
                                                       "sort_order",      "created_at", "updated_at"};
const QString kBudgetCategoryOrderFault = u"budget_categories.updated_at created_at öncesinde olamaz."_s;

} // namespace

Json encodeBudgetCategoryPayload(const SqlRow &row, LocalSyncIdResolver &resolver)
{
    const PayloadRowReader r(u"budget_categories"_s, row, resolver, kBudgetCategoryColumns);
    const QString name = trimUnicode(r.requiredString(u"name"_s));
    // The length is measured after the trim and in UTF-16 units, so 500 letters with blanks around
    // them pass, while a name of blanks alone is refused as empty.
    if (name.isEmpty() || name.size() > 500)
        r.fail(u"budget_categories.name boş olamaz ve en fazla 500 karakter olabilir."_s);
    const auto [createdAt, updatedAt] = r.orderedChangeTimes();
    Json payload = payloadHeader(r.syncId());
    payload["name"] = textValue(name);
    payload["sort_order"] = r.requiredNumber(u"sort_order"_s);
    payload["created_at"] = encoderUtcValue(createdAt);
    payload["updated_at"] = encoderUtcValue(updatedAt);
    return payload;
}

CanonicalBudgetCategoryPayload decodeBudgetCategoryPayload(const Json &payload)
{
    const PayloadMapReader map(u"budget_categories"_s, payload, kBudgetCategoryKeys);
    CanonicalBudgetCategoryFields f;
    f.createdAt = map.timestamp("created_at");
    f.updatedAt = map.timestamp("updated_at");
    // Equal times pass, as for a category that was never changed; only an update earlier than the
    // creation is refused. This runs before the version check, so a payload with both faults
    // reports the times.
    if (f.updatedAt.isBefore(f.createdAt))
        map.fail(kBudgetCategoryOrderFault);
    map.payloadVersion();
    f.syncId = map.syncId();
    f.name = trimUnicode(map.text("name", 500));
    f.sortOrder = map.finiteNumber("sort_order");
    return CanonicalBudgetCategoryPayload(std::move(f));
}

// Writes the keys in the order of kBudgetCategoryKeys, with the version and sync id coming from
// the header. Adding a field means extending that list, the encoder, the decoder and this map
// together.
Json canonicalPayloadMap(const CanonicalBudgetCategoryFields &f)
{
    Json map = payloadHeader(f.syncId);
    map["name"] = textValue(f.name);
    map["sort_order"] = f.sortOrder;
    map["created_at"] = textValue(canonicalUtcText(f.createdAt));
    map["updated_at"] = textValue(canonicalUtcText(f.updatedAt));
    return map;
}

} // namespace orvel
