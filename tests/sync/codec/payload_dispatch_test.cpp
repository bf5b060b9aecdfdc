#include "payload_test_support.h"

#include "core/database/schema/sync_support_schema.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::testing;
using namespace Qt::StringLiterals;

// Every synchronised table reaches its own entity in both directions: a golden row of the
// table encodes to its payload, and that payload decodes to its map, under the table's name.
TEST(CanonicalPayloadDispatch, EverySynchronisedTableEncodesAndDecodesAsItsOwnEntity)
{
    const QStringList &tables = synchronisedTables();
    ASSERT_EQ(tables.size(), 43);
    const CanonicalPayloadDecoder decoder;
    for (const QString &table : tables) {
        SCOPED_TRACE(table.toStdString());
        int encoded = 0;
        int decoded = 0;
        for (const GoldenPayload &golden : goldenPayloads()) {
            if (golden.entityType != table)
                continue;
            if (golden.row) {
                MemorySyncIdResolver resolver = goldenResolver();
                EXPECT_EQ(writeJsonUtf8(CanonicalPayloadCodec(resolver).encode(table, *golden.row)), golden.payload);
                ++encoded;
            }
            EXPECT_EQ(writeJsonUtf8(decoder.decode(table, parseJsonUtf8(golden.payload))->toMap()), golden.map);
            ++decoded;
        }
        EXPECT_GE(encoded, 1);
        EXPECT_GE(decoded, 1);
    }
}
