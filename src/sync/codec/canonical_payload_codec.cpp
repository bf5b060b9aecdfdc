#include "sync/codec/canonical_payload_codec.h"

#include "sync/codec/canonical_payload_dispatch.h"
#include "sync/codec/canonical_payload_exception.h"

namespace orvel {

Json CanonicalPayloadCodec::encode(const QString &entityType, const SqlRow &row) const
{
    const CanonicalPayloadEntity *entity = canonicalPayloadEntity(entityType);
    if (!entity)
        throw CanonicalPayloadCodecException(QStringLiteral("Desteklenmeyen Sync varlık türü: ") + entityType
                                             + QLatin1Char('.'));
    return entity->encode(row, _resolver);
}

} // namespace orvel
