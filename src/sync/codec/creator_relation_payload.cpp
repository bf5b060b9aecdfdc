/*
 * Turns a link row between two creator records into its sync payload and back, with one table of
 * kinds serving all five link tables. Both directions look up the kind, obtain the sync ids of the
 * two parents, recompute the link's canonical id from them and refuse a stated sync id that
 * differs. The encoder gets the parents' sync ids from local integer ids through the resolver,
 * while the decoder reads them straight from the payload. Decoded fields go out again through
 * canonicalPayloadMap under the same keys.
 */
#include "sync/codec/creator_relation_payload.h"

#include "core/database/schema/creator_relation_identity.h"
#include "core/errors/errors.h"
#include "sync/codec/local_sync_id_resolver.h"
#include "sync/codec/payload_json.h"
#include "sync/codec/payload_map_reader.h"
#include "sync/codec/payload_row_reader.h"

#include <array>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// One side of a link: the local id column, the payload key its sync id travels under, and the
// table in which the resolver looks the local id up.
struct RelationParent {
    QString column;
    const char *key;
    QString table;
};

struct RelationKind {
    QString entityType;
    RelationParent first;
    RelationParent second;
};

// kRelationKinds copies these while statics are initialised, which runs in order of definition
// within a source file, so they must stay above it.
const RelationParent kPlatformParent{u"platform_id"_s, "platform_sync_id", u"creator_platforms"_s};
const RelationParent kDeviceParent{u"device_id"_s, "device_sync_id", u"creator_devices"_s};
const RelationParent kIdeaParent{u"idea_id"_s, "idea_sync_id", u"creator_content_ideas"_s};
const RelationParent kCollaborationParent{u"collaboration_id"_s, "collaboration_sync_id", u"creator_collaborations"_s};

// The order of the two parents matters: it is the order in which they are handed to
// canonicalCreatorRelationSyncId, and it decides which one becomes firstParentSyncId in the
// decoded fields.
const std::array<RelationKind, 5> kRelationKinds = {{
    {u"creator_platform_devices"_s, kPlatformParent, kDeviceParent},
    {u"creator_platform_ideas"_s, kPlatformParent, kIdeaParent},
    {u"creator_device_ideas"_s, kDeviceParent, kIdeaParent},
    {u"creator_collaboration_ideas"_s, kCollaborationParent, kIdeaParent},
    {u"creator_collaboration_devices"_s, kCollaborationParent, kDeviceParent},
}};

const RelationKind *relationKindOf(const QString &entityType)
{
    for (const RelationKind &kind : kRelationKinds) {
        if (kind.entityType == entityType)
            return &kind;
    }
    return nullptr;
}

// The canonical id of the link, or the refusal that names why it cannot be formed.
template <class Reader>
QString canonicalIdOf(const Reader &reader, const QString &entityType, const QString &first, const QString &second)
{
    // An ArgumentError from the id rule becomes the reader's own refusal, so the encoder and the
    // decoder each fail in their usual way. No return follows the catch because fail does not come
    // back.
    try {
        return canonicalCreatorRelationSyncId(entityType, first, second);
    } catch (const ArgumentError &error) {
        reader.fail(entityType + u" ilişki kimliği geçersiz: "_s + error.message());
    }
}

} // namespace

Json encodeCreatorRelationPayload(const QString &entityType, const SqlRow &row, LocalSyncIdResolver &resolver)
{
    const RelationKind &kind = *relationKindOf(entityType);
    const PayloadRowReader r(entityType, row, resolver, {kind.first.column, kind.second.column, u"sync_id"_s}, {});
    const qint64 firstId = r.requiredInteger(kind.first.column);
    const qint64 secondId = r.requiredInteger(kind.second.column);
    // Ids below 1 are refused before the resolver is asked, so a 0 is reported as a bad id and not
    // as a parent that could not be resolved.
    if (firstId < 1 || secondId < 1)
        r.fail(entityType + u" üst kayıt kimlikleri pozitif olmalı."_s);
    const std::optional<QString> first = resolver.resolve(kind.first.table, firstId);
    const std::optional<QString> second = resolver.resolve(kind.second.table, secondId);
    if (!first || !second)
        r.fail(entityType + u" üst kayıt sync_id değerleri çözülemedi."_s);
    const QString syncId = r.syncId();
    // The stored id is compared, never replaced: a row whose sync_id belongs to another pair of
    // parents is refused here and does not go out under a corrected id.
    if (syncId != canonicalIdOf(r, entityType, *first, *second))
        r.fail(entityType + u".sync_id üst kayıtlarla eşleşmiyor."_s);
    Json payload = payloadHeader(syncId);
    payload[kind.first.key] = textValue(*first);
    payload[kind.second.key] = textValue(*second);
    return payload;
}

CanonicalCreatorRelationPayload decodeCreatorRelationPayload(const QString &entityType, const Json &payload)
{
    const RelationKind &kind = *relationKindOf(entityType);
    const PayloadMapReader map(entityType, payload, {"payload_version", "sync_id", kind.first.key, kind.second.key});
    // The empty braces stand for syncId, the second member, which the next line fills. Braced
    // initialisers run left to right, so a fault in the first parent is reported before one in the
    // second.
    CanonicalCreatorRelationFields f{entityType, {}, map.syncId(kind.first.key), map.syncId(kind.second.key)};
    f.syncId = map.syncId();
    if (f.syncId != canonicalIdOf(map, entityType, f.firstParentSyncId, f.secondParentSyncId))
        map.fail(entityType + u".sync_id üst kayıtlarla eşleşmiyor."_s);
    map.payloadVersion();
    return CanonicalCreatorRelationPayload(std::move(f));
}

Json canonicalPayloadMap(const CanonicalCreatorRelationFields &f)
{
    // The fields are a plain struct that can be filled with any text as entity type, so the lookup
    // result is tested before its keys are used.
    const RelationKind *kind = relationKindOf(f.entityType);
    if (!kind)
        throw StateError(u"Desteklenmeyen Creator ilişki türü."_s);
    Json map = payloadHeader(f.syncId);
    map[kind->first.key] = textValue(f.firstParentSyncId);
    map[kind->second.key] = textValue(f.secondParentSyncId);
    return map;
}

} // namespace orvel
