/*
 * Encodes a local row by looking up its entity type in the dispatch table and running that
 * entity's encoder with the shared resolver. The readable variant also runs the entity's decoder
 * over the result as a check.
 */
#include "sync/codec/canonical_payload_codec.h"

#include "sync/codec/canonical_payload_dispatch.h"
#include "sync/codec/canonical_payload_exception.h"
#include "sync/codec/payload_format_errors.h"

namespace orvel {
namespace {

const CanonicalPayloadEntity &encodedEntity(const QString &entityType)
{
    const CanonicalPayloadEntity *entity = canonicalPayloadEntity(entityType);
    if (!entity)
        throw CanonicalPayloadCodecException(QStringLiteral("Desteklenmeyen Sync varlık türü: ") + entityType
                                             + QLatin1Char('.'));
    return *entity;
}

} // namespace

Json CanonicalPayloadCodec::encode(const QString &entityType, const SqlRow &row) const
{
    return encodedEntity(entityType).encode(row, _resolver);
}

Json CanonicalPayloadCodec::encodeReadable(const QString &entityType, const SqlRow &row) const
{
    const CanonicalPayloadEntity &entity = encodedEntity(entityType);
    // Runs outside encodedThroughDecoder, so refusals by the encoder and errors from the resolver
    // keep their own type.
    Json payload = entity.encode(row, _resolver);
    // These encoders need no second decoding pass here.
    if (entity.encodesThroughDecoder)
        return payload;
    return encodedThroughDecoder([&] {
        // The decoded object is discarded; only a refusal matters. The payload is moved out after
        // the check, so the caller gets the encoder's map and not the decoder's.
        entity.decode(payload);
        return std::move(payload);
    });
}

} // namespace orvel
