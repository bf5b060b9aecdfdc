/*
 * Covers the text identity given to a link row between two creator records. The builder joins a
 * short code for the link table with both parent sync ids, each preceded by its length, as in
 * rel:pd:1:a:2:bb. The checker goes the other way and says whether a stored value is exactly what
 * the builder would produce. The tests run tables of cases through both, then look closely at the
 * 256 character limit and at the error for an unknown type.
 */
#include "bare_schema_database.h"

#include "core/database/schema/creator_relation_identity.h"

namespace orvel {
namespace {

using testing::errorMessage;

// One call of the builder with the single text it must lead to, whether that is a returned
// identity or an error message.
struct IdentityCase {
    const char *entityType;
    QString first;
    QString second;
    const char *expected; // the identity, or the refusal's message
};

// The length before each parent id keeps the text unambiguous even when an id contains a colon:
// 'dev:1' is written as 5:dev:1. The refused rows cover padding, a blank id, a single id over 256
// characters, a non-ASCII letter, and two ids that are fine alone but too long together: 7 + 4 +
// 121 + 1 + 4 + 120 = 257.
const IdentityCase kIdentityCases[] = {
    {"creator_platform_devices", QStringLiteral("a"), QStringLiteral("bb"), "rel:pd:1:a:2:bb"},
    {"creator_collaboration_devices", QStringLiteral("c"), QStringLiteral("bb"), "rel:cd:1:c:2:bb"},
    {"creator_platform_ideas", QStringLiteral("p1"), QStringLiteral("d22"), "rel:pi:2:p1:3:d22"},
    {"creator_device_ideas", QStringLiteral("dev:1"), QStringLiteral("i"), "rel:di:5:dev:1:1:i"},
    {"creator_collaboration_ideas", QStringLiteral("x"), QStringLiteral("y"), "rel:ci:1:x:1:y"},
    {"creator_platform_devices", QStringLiteral(" a"), QStringLiteral("b"),
     "Creator ilişki üst kimlikleri kırpılmış olmalı."},
    {"creator_platform_devices", QStringLiteral("a"), QStringLiteral("   "), "Creator ilişki üst kimlikleri boş olamaz."},
    {"creator_platform_devices", QString(257, QLatin1Char('a')), QStringLiteral("b"),
     "Creator ilişki üst kimliği en fazla 256 karakter olabilir."},
    {"creator_platform_devices", QStringLiteral("kamera-ç"), QStringLiteral("b"),
     "Creator ilişki üst kimlikleri ASCII olmalı."},
    {"creator_platform_devices", QString(121, QLatin1Char('a')), QString(120, QLatin1Char('b')),
     "Creator ilişki kimliği en fazla 256 karakter olabilir."},
    // Unsupported types are refused before the parent ids are looked at.
    {"creator_platforms", QString(), QString(), "Desteklenmeyen Creator ilişki türü."},
};

TEST(CreatorRelationIdentity, BuildsTheCanonicalIdentityOrRefusesWithItsMessage)
{
    for (const IdentityCase &c : kIdentityCases) {
        SCOPED_TRACE(c.expected);
        QString result;
        const QString message = errorMessage([&] {
            result = canonicalCreatorRelationSyncId(QString::fromUtf8(c.entityType), c.first, c.second);
        });
        // errorMessage gives '<no error>' when nothing was thrown, and only then is the returned
        // identity compared. A case that should be refused but succeeds therefore still fails, as
        // its identity differs from the expected message.
        EXPECT_EQ(message == u"<no error>" ? result : message, QString::fromUtf8(c.expected));
    }
}

TEST(CreatorRelationIdentity, TwoIdsOf120CharactersFillTheWhole256)
{
    // This is the longest pair of equal length that fits: 'rel:pi:' takes 7, each '120:' takes 4,
    // the ids take 240 and the colon between them 1, which makes 256.
    const QString identity = canonicalCreatorRelationSyncId(
        QStringLiteral("creator_platform_ideas"), QString(120, QLatin1Char('a')), QString(120, QLatin1Char('b')));
    EXPECT_EQ(identity.size(), 256);
    EXPECT_TRUE(identity.startsWith(QStringLiteral("rel:pi:120:")));
}

TEST(CreatorRelationIdentity, UnsupportedTypeIsAnArgumentErrorNamingTheType)
{
    // Caught by hand because the test needs the fields of ArgumentError and not just its message.
    // FAIL stops the test if the call returns normally.
    try {
        canonicalCreatorRelationSyncId(QStringLiteral("tasks"), QStringLiteral("a"), QStringLiteral("b"));
        FAIL() << "no error";
    } catch (const ArgumentError &error) {
        EXPECT_EQ(error.name(), QStringLiteral("entityType"));
        EXPECT_EQ(error.invalidValue(), std::optional(QStringLiteral("tasks")));
    }
}

// A table name and a stored value, with the answer the checker must give. The value is a SqlValue,
// so NULL and numbers can be tried as well as text.
struct CanonicalCase {
    const char *entityType;
    SqlValue value;
    bool canonical;
};

TEST(CreatorRelationIdentity, CanonicalTestAcceptsOnlyTheRebuiltIdentityOfTheFirstThreeLinkTables)
{
    // The two collaboration rows hold identities that the builder does produce, yet the checker
    // answers false for those tables. The other refused texts would not come out the same if built
    // again from their parts, or have parts the builder rejects. A number or NULL gives false, not
    // an error.
    const CanonicalCase cases[] = {
        {"creator_platform_devices", QStringLiteral("rel:pd:1:a:2:bb"), true},
        {"creator_device_ideas", QStringLiteral("rel:di:5:dev:1:1:i"), true},
        {"creator_platform_ideas", QStringLiteral("rel:pd:1:a:2:bb"), false},  // another code
        {"creator_collaboration_devices", QStringLiteral("rel:cd:1:c:2:bb"), false},
        {"creator_collaboration_ideas", QStringLiteral("rel:ci:1:x:1:y"), false},
        {"creator_platform_devices", QStringLiteral("rel:pd:01:a:2:bb"), false}, // leading zero
        {"creator_platform_devices", QStringLiteral("rel:pd:1:a:3:bb"), false},  // second length too long
        {"creator_platform_devices", QStringLiteral("rel:pd:2:a:2:bb"), false},
        {"creator_platform_devices", QStringLiteral("rel:pd:0::2:bb"), false},
        {"creator_platform_devices", QStringLiteral("rel:pd:1: :2:bb"), false}, // a blank parent id
        {"creator_platform_devices", QStringLiteral("device:abc"), false},
        {"creator_platform_devices", QStringLiteral("rel:pd:1:a:251:") + QString(251, QLatin1Char('b')), false},
        {"creator_platform_devices", SqlValue(7), false},
        {"creator_platform_devices", SqlValue(), false},
    };
    for (const CanonicalCase &c : cases) {
        SCOPED_TRACE(c.value.debugText().toStdString());
        EXPECT_EQ(isCanonicalCreatorRelationSyncId(QString::fromUtf8(c.entityType), c.value), c.canonical);
    }
    // Both lengths match their parts here, so only the total can rule it out: 11 + 120 + 5 + 121 =
    // 257, one over the limit.
    const QString longest = QStringLiteral("rel:pd:120:") + QString(120, QLatin1Char('a')) + QStringLiteral(":121:")
        + QString(121, QLatin1Char('b'));
    EXPECT_EQ(longest.size(), 257);
    EXPECT_FALSE(isCanonicalCreatorRelationSyncId(QStringLiteral("creator_platform_devices"), longest));
}

} // namespace
} // namespace orvel
