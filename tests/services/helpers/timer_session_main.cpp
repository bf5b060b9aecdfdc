// A second process that runs a focus session until it is killed, for the crash tests:
//   orvel_timer_session <task id>
// Opens the database of ORVEL_DATA_DIR, starts the timer on the task with the real clocks
// and the event loop's ticker, prints "started" and keeps ticking.
#include "core/database/handle/app_database.h"
#include "core/database/schema/database_migrations.h"
#include "core/platform/app_lifecycle.h"
#include "data/repositories/sqlite_creator_repository.h"
#include "data/repositories/sqlite_routine_repository.h"
#include "domain/models/task.h"
#include "services/diagnostics/local_diagnostics.h"
#include "services/focus_timer/focus_timer_controller.h"

#include <QCoreApplication>
#include <iostream>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 2)
        return 2;
    using namespace orvel;
    AppDatabase database(DatabaseMigrations::schema());
    ManualAppLifecycleSource lifecycle;
    FocusTimerController timer(FocusTimerDependencies{
        .database = database,
        .routines = std::make_shared<SqliteRoutineRepository>(database),
        .creator = std::make_shared<SqliteCreatorRepository>(database),
        .creatorIsEnabled = [] { return false; },
        .lifecycle = lifecycle,
        .tickers = eventLoopTickerFactory(),
        .diagnostics = LocalDiagnostics::instance(),
    });
    timer.start(Task(TaskFields{.id = QByteArray(argv[1]).toLongLong(), .title = QStringLiteral("Çökme")}));
    std::cout << "started" << std::endl;
    return application.exec();
}
