/*
 * Runs the golden cases through the encoder and the decoder and compares compact JSON text
 * exactly, so key order and number spelling count too. Encoding starts from the stored row and
 * decoding from the payload text, so a fault in one direction is not hidden by the other.
 */
#include "golden_payloads.h"
#include "payload_test_support.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::testing;

TEST(GoldenPayloads, RowsEncodeByteForByte)
{
    for (const GoldenPayload &golden : goldenPayloads()) {
        if (!golden.row)
            continue;
        SCOPED_TRACE(golden.name);
        MemorySyncIdResolver resolver = goldenResolver();
        EXPECT_EQ(writeJsonUtf8(CanonicalPayloadCodec(resolver).encode(golden.entityType, *golden.row)),
                  golden.payload);
    }
}

TEST(GoldenPayloads, PayloadsDecodeToTheirCanonicalMapWhichReadsBackUnchanged)
{
    const CanonicalPayloadDecoder decoder;
    for (const GoldenPayload &golden : goldenPayloads()) {
        SCOPED_TRACE(golden.name);
        const Json payload = parseJsonUtf8(golden.payload);
        const auto decoded = decoder.decode(golden.entityType, payload);
        EXPECT_EQ(decoded->syncId(), jsonText(payload.at("sync_id").get<std::string>()));
        EXPECT_EQ(writeJsonUtf8(decoded->toMap()), golden.map);
        // A local-document map is not wire form, so only wire maps go back in.
        if (golden.mapForm == MapForm::wire) {
            EXPECT_EQ(writeJsonUtf8(decoder.decode(golden.entityType, parseJsonUtf8(golden.map))->toMap()),
                      golden.map);
        }
    }
}
