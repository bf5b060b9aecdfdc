// Another window on a data directory, for the tests of two processes on one file:
//   orvel_task_peer
// Reads commands from its standard input, one a line, and answers each with one line,
// "ok" or "failed: <error>":
//   open <data directory>   opens the database of that directory
//   rename <task id> <title> renames the task through the task store, as an edit dialog saves
// It ends when its standard input closes.
#include "core/database/handle/app_database.h"
#include "core/database/schema/database_migrations.h"
#include "data/repositories/sqlite_task_repository.h"

#include <QCoreApplication>
#include <exception>
#include <iostream>
#include <memory>
#include <string>

namespace {

using orvel::AppDatabase;
using orvel::SqliteTaskRepository;
using orvel::Task;

struct Peer {
    std::unique_ptr<AppDatabase> database;
    std::unique_ptr<SqliteTaskRepository> tasks;
};

void run(Peer &peer, const QString &command, const QString &argument)
{
    if (command == QStringLiteral("open")) {
        qputenv("ORVEL_DATA_DIR", argument.toLocal8Bit());
        peer.database = std::make_unique<AppDatabase>(orvel::DatabaseMigrations::schema());
        peer.database->databaseFilePath();
        peer.tasks = std::make_unique<SqliteTaskRepository>(*peer.database);
        return;
    }
    if (!peer.tasks)
        throw orvel::StateError(QStringLiteral("no database is open"));
    if (command == QStringLiteral("rename")) {
        const qint64 id = argument.section(QLatin1Char(' '), 0, 0).toLongLong();
        const std::optional<Task> opened = peer.tasks->findById(id);
        if (!opened)
            throw orvel::StateError(QStringLiteral("no task ") + QString::number(id));
        peer.tasks->update(opened->copyWith({.title = argument.section(QLatin1Char(' '), 1)}), *opened);
        return;
    }
    throw orvel::StateError(QStringLiteral("unknown command ") + command);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    Peer peer;
    std::string line;
    while (std::getline(std::cin, line)) {
        const QString text = QString::fromStdString(line);
        try {
            run(peer, text.section(QLatin1Char(' '), 0, 0), text.section(QLatin1Char(' '), 1));
            std::cout << "ok" << std::endl;
        } catch (const std::exception &error) {
            std::cout << "failed: " << error.what() << std::endl;
        }
    }
    try {
        if (peer.database)
            peer.database->close();
    } catch (const std::exception &) {
        return 1;
    }
    return 0;
}
