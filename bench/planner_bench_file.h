#pragma once

#include "core/database/handle/app_database.h"
#include "core/database/schema/database_migrations.h"

#include <QDir>
#include <QTemporaryDir>
#include <functional>
#include <map>
#include <memory>

namespace orvel::bench {

// The folder every planner file of one benchmark run lives in, removed at exit.
inline QTemporaryDir &benchDirectory()
{
    static QTemporaryDir directory;
    return directory;
}

// A schema-91 handle on "orvel.sqlite" in the folder `name` of the bench directory.
inline std::unique_ptr<AppDatabase> openPlannerFile(const QString &name)
{
    const QString path = QDir(benchDirectory().path()).filePath(name);
    QDir().mkpath(path);
    qputenv("ORVEL_DATA_DIR", path.toLocal8Bit());
    auto database = std::make_unique<AppDatabase>(DatabaseMigrations::schema());
    database->databaseFilePath();
    return database;
}

// The file `name` of the bench directory, filled by `fill` when first asked for and kept
// open for the rest of the run.
inline AppDatabase &filledPlannerFile(const QString &name, const std::function<void(AppDatabase &)> &fill)
{
    static std::map<QString, std::unique_ptr<AppDatabase>> files;
    std::unique_ptr<AppDatabase> &file = files[name];
    if (!file) {
        file = openPlannerFile(name);
        fill(*file);
    }
    return *file;
}

// A common table `n` of the numbers 0 to count − 1, to put before an INSERT … SELECT.
inline QString numbersUpTo(int count)
{
    return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ").arg(count - 1);
}

} // namespace orvel::bench
