#pragma once

#include "core/database/handle/app_database.h"
#include "core/database/schema/database_migrations.h"

#include <QDir>
#include <QTemporaryDir>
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

} // namespace orvel::bench
