/*
 * Carries workflow packages and the records of their application between database rows, sync
 * payloads and domain models. A payload is a small envelope with version, sync id and one JSON
 * record; the decoder checks the record's instants, builds the model from it and requires the
 * model's own sync id to equal the envelope's. The encoders take the reverse route through that
 * same decoder: they wrap the stored JSON, decode it, compare the result with the row's summary
 * columns and send the decoded model's map. A rule added to a decoder therefore also binds what is
 * sent.
 */
#include "sync/codec/creator_workflow_payloads.h"

#include "core/errors/errors.h"
#include "core/utils/text.h"
#include "domain/sync/creator_workspace_wire.h"
#include "sync/codec/creator_workspace_document_payload.h"
#include "sync/codec/payload_json.h"
#include "sync/codec/payload_map_reader.h"
#include "sync/codec/payload_format_errors.h"
#include "sync/codec/payload_row_reader.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// name, item_count and the two instants repeat what package_json holds; the encoder refuses a row
// in which they disagree.
const std::vector<QString> kPackageColumns = {u"id"_s,           u"sync_id"_s,    u"name"_s,      u"item_count"_s,
                                              u"package_json"_s, u"created_at"_s, u"updated_at"_s};
const std::vector<const char *> kPackageKeys = {"payload_version", "sync_id", "package"};

const std::vector<QString> kApplicationColumns = {u"id"_s,          u"sync_id"_s,          u"package_sync_id"_s,
                                                  u"item_id"_s,     u"target_sync_id"_s,   u"application_json"_s,
                                                  u"created_at"_s};
const std::vector<const char *> kApplicationKeys = {"payload_version", "sync_id", "application"};

const QString kPackages = u"creator_workflow_packages"_s;
const QString kApplications = u"creator_workflow_applications"_s;

// A record object's own instants read by the decoder's instant rule, under the entity's name.
void checkRecordTimestamps(const Json &record, const QString &entityType, const std::vector<const char *> &keys)
{
    // Only the named members are copied out, because the reader is given just these keys and the
    // record holds others as well. The values read are discarded: the call exists for its
    // refusals.
    Json times = Json::object();
    for (const char *key : keys)
        times[key] = memberOf(record, key);
    const PayloadMapReader reader(entityType, times, keys);
    for (const char *key : keys)
        reader.timestamp(key);
}

// Shared by toMap and the encoders, so a stored record enters the decoder in the same shape as a
// received one.
Json withEnvelope(const QString &syncId, const char *key, Json record)
{
    Json map = payloadHeader(syncId);
    map[key] = std::move(record);
    return map;
}

// A template a package carries must be one the creator workspace would store.
void checkPackageTemplate(const PayloadMapReader &map, const Json &item)
{
    // The template is optional: an item without one passes here, and its remaining members are
    // left to the model's fromJson.
    const Json &workspaceTemplate = memberOf(item, "template");
    if (workspaceTemplate.is_null())
        return;
    const Json &name = memberOf(workspaceTemplate, "name");
    const Json &itemName = memberOf(item, "name");
    // The name must already be trimmed and equal the item's name, so " Plan" is refused and not
    // cleaned up. is_string is tested before textOf, which relies on the short circuit of ||.
    if (!workspaceTemplate.is_object() || !name.is_string() || trimUnicode(textOf(name)) != textOf(name)
        || name != itemName)
        map.fail(u"Paket şablonu veya adı geçersiz."_s);
    // Keeps textOf away from values that are not strings; a missing or mistyped member goes on as
    // empty text into the construction below.
    const auto textMember = [&](const char *key) {
        const Json &value = memberOf(workspaceTemplate, key);
        return value.is_string() ? textOf(value) : QString();
    };
    Json document = Json::object();
    document["kind"] = "template";
    document["template"] = workspaceTemplate;
    // Builds the payload this template would have as a workspace document of its own and runs it
    // through that decoder, whose result is dropped. A template with id "t1" is tested under the
    // sync id "creator-template:t1". This ties packages to the workspace rules: tightening those
    // also narrows which packages are accepted.
    refusingFormatErrors(map, [&] {
        decodeCreatorWorkspaceDocumentPayload(creatorWorkspaceWirePayload(
            textMember("created_at"), document, u"creator-template:"_s + textMember("id")));
    });
}

} // namespace

Json CanonicalCreatorWorkflowPackagePayload::toMap() const
{
    // The envelope's id is taken from the model itself, so the two ids in the map agree, as the
    // decoder demands.
    return withEnvelope(_package.syncId(), "package", _package.toJson());
}

Json CanonicalCreatorWorkflowApplicationPayload::toMap() const
{
    return withEnvelope(_application.syncId(), "application", _application.toJson());
}

CanonicalCreatorWorkflowPackagePayload decodeCreatorWorkflowPackagePayload(const Json &payload)
{
    const PayloadMapReader map(kPackages, payload, kPackageKeys);
    map.payloadVersion();
    const QString syncId = map.syncId();
    const Json &package = map.value("package");
    if (!package.is_object())
        map.fail(u"Paket JSON nesnesi olmalı."_s);
    // Runs before fromJson so that the instants meet the payload reader's rule, whatever the
    // model's own parser would accept.
    checkRecordTimestamps(package, kPackages, {"created_at", "updated_at"});
    const Json &items = memberOf(package, "items");
    if (!items.is_array())
        map.fail(u"Paket öğeleri geçersiz."_s);
    // Each item is shown to be an object before its members are looked up. An empty list passes
    // this loop, which leaves the model to judge it.
    for (const Json &item : items) {
        if (!item.is_object())
            map.fail(u"Paket öğesi geçersiz."_s);
        checkPackageTemplate(map, item);
    }
    CreatorWorkflowPackage record = refusingFormatErrors(map, [&] { return CreatorWorkflowPackage::fromJson(package); });
    // Without this comparison a package could be filed under an envelope id that is not its own,
    // since syncId() answers with the package's id.
    if (record.syncId() != syncId)
        map.fail(u"Paket kimliği üst kayıtla eşleşmiyor."_s);
    return CanonicalCreatorWorkflowPackagePayload(std::move(record));
}

Json encodeCreatorWorkflowPackagePayload(const SqlRow &row, LocalSyncIdResolver &resolver)
{
    const PayloadRowReader r(kPackages, row, resolver, kPackageColumns);
    const QString syncId = r.syncId();
    const QString packageJson = r.requiredString(u"package_json"_s);
    // Parsing and decoding both happen inside the lambda, so a failure in either passes through
    // encodedThroughDecoder.
    return encodedThroughDecoder([&] {
        const CanonicalCreatorWorkflowPackagePayload decoded =
            decodeCreatorWorkflowPackagePayload(withEnvelope(syncId, "package", parseJson(packageJson)));
        const CreatorWorkflowPackage &package = decoded.package();
        const SqlValue &name = r.required(u"name"_s);
        const SqlValue &itemCount = r.required(u"item_count"_s);
        // Instants are compared as moments, not as text, so two spellings of one moment agree. The
        // type tests come before toText and toInteger. With two items in the JSON, an item_count
        // of 3 is refused.
        if (!r.timestamp(u"created_at"_s).isAtSameMomentAs(package.createdAt())
            || !r.timestamp(u"updated_at"_s).isAtSameMomentAs(package.updatedAt()) || !name.isText()
            || name.toText() != package.name() || !itemCount.isInteger() || itemCount.toInteger() != package.items().size())
            r.fail(u"Paket liste bilgileri içeriğiyle uyuşmuyor."_s);
        // What goes out is rebuilt from the decoded model, not copied from the stored text.
        return decoded.toMap();
    });
}

CanonicalCreatorWorkflowApplicationPayload decodeCreatorWorkflowApplicationPayload(const Json &payload)
{
    const PayloadMapReader map(kApplications, payload, kApplicationKeys);
    map.payloadVersion();
    const QString syncId = map.syncId();
    const Json &application = map.value("application");
    if (!application.is_object())
        map.fail(u"Uygulama geçmişi JSON nesnesi olmalı."_s);
    checkRecordTimestamps(application, kApplications, {"applied_at"});
    CreatorWorkflowApplication record = refusingFormatErrors(map, [&] { return CreatorWorkflowApplication::fromJson(application); });
    // The id is taken from the parsed record and compared with the envelope's, so a record cannot
    // travel under the id of another application.
    if (record.syncId() != syncId)
        map.fail(u"Uygulama kimliği paket/öğe/hedef ile eşleşmiyor."_s);
    return CanonicalCreatorWorkflowApplicationPayload(std::move(record));
}

Json encodeCreatorWorkflowApplicationPayload(const SqlRow &row, LocalSyncIdResolver &resolver)
{
    const PayloadRowReader r(kApplications, row, resolver, kApplicationColumns);
    const QString syncId = r.syncId();
    const QString applicationJson = r.requiredString(u"application_json"_s);
    return encodedThroughDecoder([&] {
        const CanonicalCreatorWorkflowApplicationPayload decoded =
            decodeCreatorWorkflowApplicationPayload(withEnvelope(syncId, "application", parseJson(applicationJson)));
        const CreatorWorkflowApplication &application = decoded.application();
        // Exact text equality with no trimming; a column holding anything but text counts as a
        // mismatch and is not converted.
        const auto sameText = [&](const QString &column, const QString &text) {
            const SqlValue &value = r.required(column);
            return value.isText() && value.toText() == text;
        };
        // The package and target columns already hold sync ids, so they are compared directly and
        // need no resolver. The row's created_at has to match the record's applied_at, which goes
        // by a different name.
        if (!sameText(u"package_sync_id"_s, application.packageSyncId()) || !sameText(u"item_id"_s, application.itemId())
            || !sameText(u"target_sync_id"_s, application.targetSyncId())
            || !r.timestamp(u"created_at"_s).isAtSameMomentAs(application.appliedAt()))
            r.fail(u"Uygulama geçmişi özet bilgileri uyuşmuyor."_s);
        return decoded.toMap();
    });
}

} // namespace orvel
