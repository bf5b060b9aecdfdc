#include "payload_test_support.h"

using namespace orvel;
using namespace orvel::testing;
using namespace Qt::StringLiterals;

// The payload a push sends is one the decoder reads, for every entity type: the golden rows
// as they are, and with each column set to values the encoder alone would let through. The
// entity types whose encoder hands back its decoder's own reading are held to it here too.
TEST(EncodeReadable, GivesOnlyPayloadsTheDecoderReads)
{
    const std::vector<SqlValue> probes = {
        SqlValue(),
        SqlValue(u" "_s),
        SqlValue(u"x"_s),
        SqlValue(QString(100001, u'a')),
        SqlValue(u"0000-01-01T00:00:00Z"_s),
        SqlValue(u"9999-12-31T23:59:59.999999-23:59"_s),
        SqlValue(u" 2024-05-06T08:00:00Z"_s),
        SqlValue(u"0000-01-01"_s),
        SqlValue(-1),
        SqlValue(2),
        SqlValue(u"[1,1]"_s),
    };
    int refusedOnlyByTheDecoder = 0;
    for (const GoldenPayload &golden : goldenPayloads()) {
        if (!golden.row)
            continue;
        SCOPED_TRACE(golden.name);
        MemorySyncIdResolver resolver = goldenResolver();
        const CanonicalPayloadCodec codec(resolver);
        EXPECT_EQ(writeJsonUtf8(codec.encodeReadable(golden.entityType, *golden.row)), golden.payload);
        for (const auto &[column, stored] : golden.row->entries()) {
            for (const SqlValue &probe : probes) {
                SqlRow row = *golden.row;
                row.set(column, probe);
                SCOPED_TRACE((column + u" = "_s + probe.debugText().left(30)).toStdString());
                Json payload;
                try {
                    payload = codec.encodeReadable(golden.entityType, row);
                } catch (const CanonicalPayloadCodecException &readable) {
                    // Where the plain encoding went through, the refusal is the decoder's own.
                    Json encoded;
                    try {
                        encoded = codec.encode(golden.entityType, row);
                    } catch (const CanonicalPayloadCodecException &plain) {
                        EXPECT_EQ(readable.message().toStdString(), plain.message().toStdString());
                        continue;
                    }
                    EXPECT_EQ(readable.message().toStdString(),
                              decoderRefusalOf(golden.entityType, encoded).toStdString());
                    ++refusedOnlyByTheDecoder;
                    continue;
                }
                EXPECT_NO_THROW(CanonicalPayloadDecoder().decode(golden.entityType, payload));
                EXPECT_EQ(payload, codec.encode(golden.entityType, row));
            }
        }
    }
    EXPECT_GT(refusedOnlyByTheDecoder, 0);
}
