#pragma once

#include "core/errors/errors.h"
#include "core/utils/json.h"
#include "sync/codec/canonical_payload_exception.h"

#include <QString>

namespace orvel {

// Runs `read` and reports a format error of the domain readers it calls as the reader's own
// refusal, its message behind `prefix`; every other error passes unchanged.
template <class Reader, class Read>
auto refusingFormatErrors(const Reader &reader, Read read, const QString &prefix = {})
{
    try {
        return read();
    } catch (const FormatError &error) {
        reader.fail(prefix + error.message());
    }
}

// An encoder that sends what its own decoder gives back: the decoder's refusals and the format
// errors of the row's JSON become the encoder's refusals in the same words.
template <class Encode>
Json encodedThroughDecoder(Encode encode)
{
    try {
        return encode();
    } catch (const CanonicalPayloadDecoderException &error) {
        throw CanonicalPayloadCodecException(error.message());
    } catch (const FormatError &error) {
        throw CanonicalPayloadCodecException(error.message());
    }
}

} // namespace orvel
