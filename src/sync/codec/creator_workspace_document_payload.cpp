/*
 * Moves creator workspace documents between their local form, where a template holds its layout,
 * and the wire form, where the layout travels beside the document. The encoder checks the stored
 * JSON, splits it with creatorWorkspaceWirePayload and then validates the finished payload. The
 * decoder validates the parts first, measures the whole payload again and only then puts the
 * layout back. Shape, layout and size rules come from shared validators, whose format errors are
 * turned into refusals of the reader in use.
 */
#include "sync/codec/creator_workspace_document_payload.h"

#include "domain/sync/creator_workspace_wire.h"
#include "sync/codec/payload_instant.h"
#include "sync/codec/payload_json.h"
#include "sync/codec/payload_map_reader.h"
#include "sync/codec/payload_format_errors.h"
#include "sync/codec/payload_row_reader.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

const std::vector<QString> kWorkspaceDocumentColumns = {u"package_seed"_s, u"id"_s, u"sync_id"_s, u"document_json"_s,
                                               u"created_at"_s};
const std::vector<QString> kWorkspaceDocumentOptionalColumns = {u"id"_s, u"package_seed"_s};
const std::vector<const char *> kWorkspaceDocumentKeys = {"payload_version", "sync_id",         "document",
                                                 "created_at",      "template_layout", "package_seed"};
// Both keys may be missing, and the decoder treats that like a null layout and a false seed,
// except when it measures the size.
const std::vector<const char *> kWorkspaceDocumentOptionalKeys = {"template_layout", "package_seed"};

const QString kSeedFault = u"package_seed yalnız şablonda kullanılabilir."_s;

bool isTemplateDocument(const Json &document)
{
    // A missing kind, or one that is not a string, compares unequal and counts as no template.
    return memberOf(document, "kind") == "template";
}

} // namespace

Json encodeCreatorWorkspaceDocumentPayload(const SqlRow &row, LocalSyncIdResolver &resolver)
{
    const PayloadRowReader r(u"creator_workspace_documents"_s, row, resolver, kWorkspaceDocumentColumns,
                             kWorkspaceDocumentOptionalColumns);
    const QString column = u"document_json"_s;
    const Json document = r.decodeJson(column);
    if (!document.is_object())
        r.fail(r.label(column) + u" JSON nesnesi olmalı."_s);
    if (const std::optional<QString> fault = jsonSafetyFault(document, r.label(column)))
        r.fail(*fault);
    // This bounds the stored document alone. The header fields and the separated layout are
    // counted later by validateWorkspaceWireSize, so a document that passes here can still be
    // refused there.
    if (!jsonUtf8FitsIn(document, kCreatorWorkspaceWireBudgetBytes))
        r.fail(r.label(column) + u" en fazla 1048576 byte olabilir."_s);
    const QString syncId = r.syncId();
    const QString createdAt = encoderUtcText(r.timestamp(u"created_at"_s));
    Json payload = refusingFormatErrors(r, [&] { return creatorWorkspaceWirePayload(createdAt, document, syncId); });
    // A stored false is treated like an absent column: the key is written only when true, and only
    // then must the document be a template.
    if (r.has(u"package_seed"_s) && r.sqliteBoolean(u"package_seed"_s)) {
        if (!isTemplateDocument(document))
            r.fail(kSeedFault);
        payload["package_seed"] = true;
    }
    refusingFormatErrors(r, [&] {
        // Validates the document inside the payload, not the stored one, because the layout has
        // been separated by then. The layout is checked against the number of blocks in the
        // template it came from.
        validateWorkspaceDocumentShape(payload["document"]);
        const Json &layout = memberOf(payload, "template_layout");
        if (!layout.is_null())
            validateWorkspaceTemplateLayout(layout, workspaceTemplateBlockCount(payload["document"]));
        validateWorkspaceWireSize(payload);
    });
    return payload;
}

CanonicalCreatorWorkspaceDocumentPayload decodeCreatorWorkspaceDocumentPayload(const Json &payload)
{
    const PayloadMapReader map(u"creator_workspace_documents"_s, payload, kWorkspaceDocumentKeys, kWorkspaceDocumentOptionalKeys);
    CanonicalCreatorWorkspaceDocumentFields f;
    const Json document = map.immutableJsonObject("document", kCreatorWorkspaceWireBudgetBytes);
    refusingFormatErrors(map, [&] { validateWorkspaceDocumentShape(document); });
    // The presence test comes first because the key is optional; boolean is asked only for a key
    // that was sent.
    f.packageSeed = map.has("package_seed") && map.boolean("package_seed");
    if (f.packageSeed && !isTemplateDocument(document))
        map.fail(kSeedFault);
    map.payloadVersion();
    f.syncId = map.syncId();
    f.createdAt = map.timestamp("created_at");
    const Json &layout = map.value("template_layout");
    if (!layout.is_null()) {
        // The layout gets its own safety check because it lies outside "document", which
        // immutableJsonObject has covered above.
        if (const std::optional<QString> fault = jsonSafetyFault(layout, map.label("template_layout")))
            map.fail(*fault);
        const std::size_t blockCount = refusingFormatErrors(map, [&] { return workspaceTemplateBlockCount(document); });
        if (!layout.is_object())
            map.fail(map.label("template_layout") + u" JSON nesnesi olmalı."_s);
        refusingFormatErrors(map, [&] { validateWorkspaceTemplateLayout(layout, blockCount); });
    }
    // Rebuilds the payload to measure its size. Optional keys are added only if they were
    // received, even when null or false, since they take up bytes too; leaving them out would
    // measure less than was sent.
    Json sent = Json::object();
    sent["payload_version"] = 1;
    sent["sync_id"] = textValue(f.syncId);
    sent["document"] = document;
    if (map.has("template_layout"))
        sent["template_layout"] = layout;
    if (map.has("package_seed"))
        sent["package_seed"] = f.packageSeed;
    sent["created_at"] = textValue(canonicalUtcText(f.createdAt));
    refusingFormatErrors(map, [&] { validateWorkspaceWireSize(sent); });
    // Attached last, after the layout has been checked against the block count. With a null layout
    // the document is kept as received.
    f.document = layout.is_null() ? document : refusingFormatErrors(map, [&] { return attachWorkspaceTemplateLayout(document, layout); });
    return CanonicalCreatorWorkspaceDocumentPayload(std::move(f));
}

Json canonicalPayloadMap(const CanonicalCreatorWorkspaceDocumentFields &f)
{
    // This map shows the local form: the layout sits inside the document and there is no
    // "template_layout" key. A seed flag of false is left out, so a payload that sent false and
    // one that sent nothing give the same map.
    Json map = payloadHeader(f.syncId);
    map["document"] = f.document;
    map["created_at"] = textValue(canonicalUtcText(f.createdAt));
    if (f.packageSeed)
        map["package_seed"] = true;
    return map;
}

} // namespace orvel
