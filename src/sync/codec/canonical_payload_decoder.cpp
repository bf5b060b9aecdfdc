/*
 * Picks the decoder for an entity type from the dispatch table and hands it the payload. The
 * caller owns the result, and an unknown type is refused with an exception, so null never stands
 * for it.
 */
#include "sync/codec/canonical_payload_decoder.h"

#include "sync/codec/canonical_payload_dispatch.h"
#include "sync/codec/canonical_payload_exception.h"

namespace orvel {

std::unique_ptr<const CanonicalInboundPayload> CanonicalPayloadDecoder::decode(const QString &entityType,
                                                                               const Json &payload) const
{
    const CanonicalPayloadEntity *entity = canonicalPayloadEntity(entityType);
    if (!entity)
        throw CanonicalPayloadDecoderException(QStringLiteral("Desteklenmeyen Sync varlık türü."));
    return entity->decode(payload);
}

} // namespace orvel
