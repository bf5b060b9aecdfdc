/*
 * Tests that the probe reports commits made by another process and ignores this handle's own reads
 * and writes. One probe runs through the whole sequence, and each look uses up what it saw, so the
 * order of looks, own writes and peer commits decides every expected value.
 */
#include "core/database/handle/app_database.h"
#include "core/database/handle/external_commit_probe.h"
#include "core/database/schema/database_migrations.h"
#include "core/database/database_test_support.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace orvel {
namespace {

using testing::DatabasePeer;
using testing::DataDirectory;

// Another process on the same file commits; this handle's own writes and reads do not count.
TEST(ExternalCommitProbe, SeesTheCommitsOfAnotherProcessOnlyOnce)
{
    DataDirectory dir;
    AppDatabase database(DatabaseMigrations::schema());
    // Asking for the path opens the database, so whatever the opening writes is done before the
    // probe exists.
    database.databaseFilePath();
    ExternalCommitProbe probe(database);
    const auto write = [&](const QString &value) {
        database.exclusive([&](SqlConnection &db) {
            db.execute(u"INSERT OR REPLACE INTO app_settings (key, value) VALUES ('test.own', ?)"_s, {value});
        });
    };

    EXPECT_FALSE(probe.changedSinceLastLook()) << "the first look takes the version";
    write(u"1"_s);
    database.read([](SqlConnection &db) { db.query(u"SELECT * FROM app_settings"_s); });
    EXPECT_FALSE(probe.changedSinceLastLook()) << "this process's own write";

    DatabasePeer peer;
    ASSERT_EQ(peer.run(u"open "_s + dir.path()), u"ok"_s);
    // The result is dropped because only the new baseline matters; otherwise the peer's opening
    // could account for the change expected below.
    probe.changedSinceLastLook(); // whatever the peer's opening wrote
    ASSERT_EQ(peer.run(u"set from the peer"_s), u"ok"_s);
    EXPECT_TRUE(probe.changedSinceLastLook());
    EXPECT_FALSE(probe.changedSinceLastLook()) << "nothing new since";
    // An own write is tried again now that a peer commit has been seen, to show that it still does
    // not count.
    write(u"2"_s);
    EXPECT_FALSE(probe.changedSinceLastLook());
    ASSERT_EQ(peer.run(u"set again"_s), u"ok"_s);
    ASSERT_EQ(peer.run(u"set and again"_s), u"ok"_s);
    EXPECT_TRUE(probe.changedSinceLastLook()) << "two commits, one change";
    EXPECT_FALSE(probe.changedSinceLastLook());
    EXPECT_EQ(peer.run(u"close"_s), u"ok"_s);
}

} // namespace
} // namespace orvel
