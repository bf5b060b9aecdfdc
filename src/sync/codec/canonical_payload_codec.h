#pragma once

#include "core/database/sqlite/sql_value.h"
#include "core/utils/json.h"

#include <QString>

namespace orvel {

class LocalSyncIdResolver;

// The encoder: the columns of one local row of a synchronised table become that entity's
// canonical payload, "payload_version" 1 and "sync_id" first, local ids replaced by sync ids
// through the resolver. It keeps nothing between rows; one instance may encode any number.
class CanonicalPayloadCodec {
public:
    explicit CanonicalPayloadCodec(LocalSyncIdResolver &resolver) : _resolver(resolver) {}

    // Throws CanonicalPayloadCodecException when the row is refused or the entity type is
    // not one the codec knows; errors of the resolver pass unchanged.
    Json encode(const QString &entityType, const SqlRow &row) const;
    // The payload as `encode` gives it, refused too unless the entity's own decoder reads it:
    // the encoder's rules are looser than the decoder's (any text, any year, a date it only
    // trims), and a payload every other device would refuse must fail here, on its own row.
    // The decoder's refusal becomes the encoder's, in the same words.
    Json encodeReadable(const QString &entityType, const SqlRow &row) const;

private:
    LocalSyncIdResolver &_resolver;
};

} // namespace orvel
