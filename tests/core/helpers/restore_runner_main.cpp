// Runs one restore in a second process for the crash tests:
//   orvel_restore_runner <backup file>
// The database is the one in ORVEL_DATA_DIR; ORVEL_FAULT_POINTS decides where the
// process dies. Exits 0 after a restore, 1 after a failed one.
#include "core/database/handle/app_database.h"
#include "core/database/restore/database_restore_observation.h"
#include "core/database/schema/database_migrations.h"

#include <QCoreApplication>
#include <cstdio>
#include <exception>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: orvel_restore_runner <backup file>\n");
        return 2;
    }
    try {
        orvel::AppDatabase database(orvel::DatabaseMigrations::schema());
        const auto observation = std::make_shared<orvel::DatabaseRestoreObservation>();
        database.restoreFromBackup(QString::fromLocal8Bit(argv[1]), observation);
        database.close();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "failed: %s\n", error.what());
        return 1;
    }
    return 0;
}
