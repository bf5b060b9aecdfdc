#include "core/database/app_database.h"
#include "core/database/schema/database_migrations.h"
#include "core/database/sql_connection.h"
#include "core/errors/errors.h"
#include "core/database/database_test_support.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

// Until older files have their upgrade steps, opening one must not stamp it as
// version 91 over its old tables: the open fails and the file stays as it was.
TEST(SchemaUpgrade, OlderFileIsRefusedAndKeepsItsVersionAndRows)
{
    testing::DataDirectory dir;
    {
        SqlConnection old = SqlConnection::open(dir.databasePath());
        old.executeScript(QStringLiteral("CREATE TABLE tasks (id INTEGER PRIMARY KEY, title TEXT NOT NULL);"
                                         "INSERT INTO tasks (title) VALUES ('Eski görev');"));
        old.setUserVersion(50);
        old.close();
    }
    AppDatabase database(DatabaseMigrations::schema());
    try {
        database.read([](SqlConnection &) {});
        FAIL() << "an older file opened";
    } catch (const StateError &error) {
        EXPECT_EQ(error.message(),
                  QStringLiteral("Upgrading a database from version 50 to 91 is not supported by this build."));
    }
    database.close();

    SqlConnection raw = SqlConnection::open(dir.databasePath(), SqlOpenMode::readOnly);
    EXPECT_EQ(raw.userVersion(), 50);
    const auto rows = raw.query(QStringLiteral("SELECT title FROM tasks"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].text(QStringLiteral("title")), QStringLiteral("Eski görev"));
    EXPECT_TRUE(raw.query(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = 'categories'")).empty());
}

} // namespace
} // namespace orvel
