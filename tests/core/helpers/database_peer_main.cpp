// A second process on a data directory for the tests of handles in two processes:
//   orvel_database_peer
// Reads commands from its standard input, one a line, and answers each with one line,
// "ok", "ok <value>" or "failed: <error>":
//   open <data directory>  makes a new AppDatabase (closing the one it had) and opens it
//   set <value>            writes the app setting "test.marker" through exclusive
//   get                    reads "test.marker" through read
//   close                  closes the database
// It ends when its standard input closes.
#include "core/database/handle/app_database.h"
#include "core/database/schema/database_migrations.h"

#include <QCoreApplication>
#include <exception>
#include <iostream>
#include <memory>
#include <string>

namespace {

using orvel::AppDatabase;
using orvel::SqlConnection;

QString run(std::unique_ptr<AppDatabase> &database, const QString &command, const QString &argument)
{
    if (command == QStringLiteral("open")) {
        if (database)
            database->close();
        database.reset();
        qputenv("ORVEL_DATA_DIR", argument.toLocal8Bit());
        database = std::make_unique<AppDatabase>(orvel::DatabaseMigrations::schema());
        database->databaseFilePath();
        return {};
    }
    if (!database)
        throw orvel::StateError(QStringLiteral("no database is open"));
    if (command == QStringLiteral("set")) {
        database->exclusive([&](SqlConnection &db) {
            db.execute(QStringLiteral("INSERT OR REPLACE INTO app_settings (key, value)"
                                      " VALUES ('test.marker', ?)"),
                       {argument});
        });
        return {};
    }
    if (command == QStringLiteral("get")) {
        return database->read([](SqlConnection &db) {
            const auto rows = db.query(
                QStringLiteral("SELECT value FROM app_settings WHERE key = 'test.marker'"));
            return rows.empty() ? QString() : rows.front().text(QStringLiteral("value"));
        });
    }
    if (command == QStringLiteral("close")) {
        database->close();
        return {};
    }
    throw orvel::StateError(QStringLiteral("unknown command ") + command);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    std::unique_ptr<AppDatabase> database;
    std::string line;
    while (std::getline(std::cin, line)) {
        const QString text = QString::fromStdString(line);
        const QString command = text.section(QLatin1Char(' '), 0, 0);
        const QString argument = text.section(QLatin1Char(' '), 1);
        try {
            const QString value = run(database, command, argument);
            std::cout << (value.isEmpty() ? std::string("ok") : "ok " + value.toStdString())
                      << std::endl;
        } catch (const std::exception &error) {
            std::cout << "failed: " << error.what() << std::endl;
        }
    }
    if (database) {
        try {
            database->close();
        } catch (const std::exception &) {
            return 1;
        }
    }
    return 0;
}
