#include <QProcess>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The local readings of a process that changes its zone while it runs: the day offsets it
// cached for one zone are not used in the next.
TEST(InstantZoneChange, LocalTimesFollowAZoneThatChangesWhileTheProgramRuns)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"TZ"_s, u"Europe/Berlin"_s);
    QProcess child;
    child.setProcessEnvironment(environment);
    child.start(QStringLiteral(ORVEL_ZONE_SWITCH_PATH),
                {u"TZ=Pacific/Auckland"_s, u"TZ=Europe/Berlin"_s, u"TZ=America/New_York"_s, u"TZ=Europe/Istanbul"_s});
    ASSERT_TRUE(child.waitForFinished(30000));
    ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
    // Local midnight of 6 March read two ways, both in UTC, then the local hour at 12:00 UTC.
    const QStringList expected{
        u"2024-03-05T23:00:00.000Z 2024-03-05T23:00:00.000Z 13"_s, // Berlin, +01:00
        u"2024-03-05T11:00:00.000Z 2024-03-05T11:00:00.000Z 1"_s,  // Auckland, +13:00
        u"2024-03-05T23:00:00.000Z 2024-03-05T23:00:00.000Z 13"_s,
        u"2024-03-06T05:00:00.000Z 2024-03-06T05:00:00.000Z 7"_s,  // New York, -05:00
        u"2024-03-05T21:00:00.000Z 2024-03-05T21:00:00.000Z 15"_s, // Istanbul, +03:00
    };
    EXPECT_EQ(QString::fromLatin1(child.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts), expected);
}

} // namespace
