/*
 * Runs one table of instants through the UTC writers and pins how their fractions differ: the
 * encoder form keeps at least three fractional digits, while the canonical form drops trailing
 * zeros, and the point too when nothing is left.
 */
#include "sync/codec/payload_instant.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

TEST(PayloadInstantText, WritesEachInstantInTheWireForms)
{
    struct Case {
        Instant instant;
        QString encoder;
        QString canonical;
    };
    // 500000 microseconds give .500Z and .5Z, but 120034 needs six digits in both forms. Year -44
    // is padded to -0044, while 12345 and -12000 take a sign and six digits.
    const Case cases[] = {
        {Instant::utc(2026, 1, 2, 3, 4, 5), u"2026-01-02T03:04:05.000Z"_s, u"2026-01-02T03:04:05Z"_s},
        {Instant::utc(2026, 12, 31, 23, 59, 59).addMicroseconds(500000), u"2026-12-31T23:59:59.500Z"_s,
         u"2026-12-31T23:59:59.5Z"_s},
        {Instant::utc(1999, 7, 9, 10, 0, 0).addMicroseconds(120034), u"1999-07-09T10:00:00.120034Z"_s,
         u"1999-07-09T10:00:00.120034Z"_s},
        {Instant::utc(5, 3, 4).addMicroseconds(7), u"0005-03-04T00:00:00.000007Z"_s, u"0005-03-04T00:00:00.000007Z"_s},
        {Instant::utc(12345, 6, 7), u"+012345-06-07T00:00:00.000Z"_s, u"+012345-06-07T00:00:00Z"_s},
        {Instant::utc(-44, 3, 15), u"-0044-03-15T00:00:00.000Z"_s, u"-0044-03-15T00:00:00Z"_s},
        {Instant::utc(-12000, 1, 1), u"-012000-01-01T00:00:00.000Z"_s, u"-012000-01-01T00:00:00Z"_s},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(encoderUtcText(c.instant), c.encoder);
        // The JSON value is written without the QString, so it is held to the same text.
        EXPECT_EQ(encoderUtcValue(c.instant), Json(jsonString(c.encoder)));
        EXPECT_EQ(canonicalUtcText(c.instant), c.canonical);
    }
}

} // namespace
} // namespace orvel
