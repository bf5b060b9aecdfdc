/*
 * Checks a workspace document before it is stored or sent, and compares such documents. Validation
 * measures the stored envelope first, then builds the wire payload and applies the receiving
 * side's checks to it, so a document that could not be received is refused here. Templates take
 * the same path after being wrapped in a document with a sync id derived from their own id.
 */
#include "domain/models/creator/workspace/creator_workspace_document_rules.h"

#include "core/errors/errors.h"
#include "core/utils/json_member_index.h"
#include "core/utils/text.h"
#include "domain/document/document_json.h"
#include "domain/sync/creator_workspace_wire.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// The latest creation time a stored row can carry, so its envelope is the longest one.
const QString kLatestCreatedAt = u"9999-12-31T23:59:59.999999Z"_s;
constexpr qsizetype kMaxSyncIdLength = 256;

Json envelopeOf(const QString &syncId, const Json &document)
{
    Json envelope = Json::object();
    envelope["payload_version"] = 1;
    envelope["sync_id"] = jsonString(syncId);
    envelope["document"] = document;
    envelope["created_at"] = jsonString(kLatestCreatedAt);
    return envelope;
}

void checkSyncId(const QString &syncId)
{
    if (syncId.size() > kMaxSyncIdLength)
        throw FormatError(u"creator_workspace_documents.sync_id en fazla 256 karakter olabilir."_s);
    if (trimUnicode(syncId).isEmpty())
        throw FormatError(u"creator_workspace_documents.sync_id boş veya yalnızca boşluk olamaz."_s);
}

} // namespace

QString creatorTemplateSyncId(const QString &templateId) { return u"creator-template:"_s + templateId; }

QString creatorLayoutSyncId(const QString &ideaSyncId) { return u"creator-layout:"_s + ideaSyncId; }

QString creatorWorkspaceTemplateId(const Json &templateJson)
{
    const Json &id = jsonEntry(templateJson, "id");
    // An id that is not a string is used as its JSON text, so the number 7 gives "7" and the sync
    // id creator-template:7.
    return id.is_string() ? jsonQString(id) : writeJson(id);
}

void validateCreatorWorkspaceByteBudget(const Json &value)
{
    if (!jsonUtf8FitsIn(value, kCreatorWorkspaceWireBudgetBytes))
        throw FormatError(u"Şablon veya sütun düzeni 1 MiB bütçesini aşıyor."_s);
}

void validateCreatorWorkspaceDocument(const QString &syncId, const Json &document)
{
    // The envelope is measured with the sync id and the longest creation time included, so a
    // document just under the budget by itself can still fail.
    validateCreatorWorkspaceByteBudget(envelopeOf(syncId, document));
    // The payload must outlive the checks below, because wireDocument and layout are references
    // into it.
    const Json payload = creatorWorkspaceWirePayload(kLatestCreatedAt, document, syncId);
    // The checks in the order the received payload is read.
    const Json &wireDocument = payload["document"];
    if (!wireDocument.is_object())
        throw FormatError(u"creator_workspace_documents.document JSON nesnesi olmalı."_s);
    if (!jsonUtf8FitsIn(wireDocument, kCreatorWorkspaceWireBudgetBytes))
        throw FormatError(u"creator_workspace_documents.document en fazla 1048576 byte olabilir."_s);
    validateWorkspaceDocumentShape(wireDocument);
    checkSyncId(syncId);
    // The layout is read from the payload beside the document, so the document's shape check does
    // not cover it. It is validated against the number of blocks in the template.
    const Json &layout = jsonEntry(payload, "template_layout");
    if (!layout.is_null()) {
        const std::size_t blockCount = workspaceTemplateBlockCount(wireDocument);
        if (!layout.is_object())
            throw FormatError(u"creator_workspace_documents.template_layout JSON nesnesi olmalı."_s);
        validateWorkspaceTemplateLayout(layout, blockCount);
    }
    // Checked last, over the payload as a whole: its parts may each fit while their total does
    // not.
    validateWorkspaceWireSize(payload);
}

void validateCreatorWorkspaceTemplate(const Json &templateJson)
{
    Json document = Json::object();
    document["kind"] = "template";
    document["template"] = templateJson;
    validateCreatorWorkspaceDocument(creatorTemplateSyncId(creatorWorkspaceTemplateId(templateJson)), document);
}

// Compares by recursion so that member order is ignored at each depth: {"a":1,"b":2} equals
// {"b":2,"a":1}. Array order still counts, so [1,2] and [2,1] differ.
bool creatorWorkspaceJsonEqual(const Json &a, const Json &b)
{
    if (a.is_object() || b.is_object()) {
        if (!a.is_object() || !b.is_object() || a.size() != b.size())
            return false;
        // With equal sizes, finding each member of a in b is enough to show that b has no extra
        // ones.
        const JsonMemberIndex members(b);
        for (auto member = a.begin(); member != a.end(); ++member) {
            const Json *other = members.find(member.key());
            if (!other || !creatorWorkspaceJsonEqual(member.value(), *other))
                return false;
        }
        return true;
    }
    if (a.is_array() || b.is_array()) {
        if (!a.is_array() || !b.is_array() || a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!creatorWorkspaceJsonEqual(a[i], b[i]))
                return false;
        return true;
    }
    // The library compares numbers of different kinds by value.
    return a == b;
}

} // namespace orvel
