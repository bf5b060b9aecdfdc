/*
 * Renders a codec refusal as text: the name of the exception class, a colon, then the stored
 * message.
 */
#include "sync/codec/canonical_payload_exception.h"

namespace orvel {

QString CanonicalPayloadCodecException::toString() const
{
    return QStringLiteral("CanonicalPayloadCodecException: ") + message();
}

QString CanonicalPayloadDecoderException::toString() const
{
    return QStringLiteral("CanonicalPayloadDecoderException: ") + message();
}

} // namespace orvel
