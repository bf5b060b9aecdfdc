#pragma once

#include "core/errors/errors.h"

#include <QString>

namespace orvel {

// The encoder's refusal of a local row. The message names the entity type and the field;
// callers that report the refusal use the message alone.
class CanonicalPayloadCodecException : public OrvelError {
public:
    using OrvelError::OrvelError;
    // "CanonicalPayloadCodecException: " and the message.
    QString toString() const;
};

// The strict decoder's refusal of an inbound payload.
class CanonicalPayloadDecoderException : public OrvelError {
public:
    using OrvelError::OrvelError;
    // "CanonicalPayloadDecoderException: " and the message.
    QString toString() const;
};

} // namespace orvel
