#include "app/startup/desktop_startup.h"
#include "app/startup/error_hooks.h"
#include "app/startup/orvel_application.h"
#include "app/startup/program_network.h"
#include "app/startup/root_view.h"
#include "app/startup/startup_stopwatch.h"
#include "app/startup/toolkit_setup.h"
#include "app/startup/widget_quick_task_main.h"
#include "core/database/files/database_checks.h"
#include "core/database/handle/app_database.h"
#include "core/database/schema/database_migrations.h"
#include "core/errors/errors.h"
#include "core/platform/build_info.h"
#include "core/platform/process_heap.h"
#include "mobile/widget_entries.h"
#include "providers/telemetry/telemetry_providers.h"
#include "ui/platform/keychain_secure_storage.h"
#include "services/diagnostics/local_diagnostics.h"

#include <QCoreApplication>
#include <cstdio>

using namespace orvel;

namespace {

void writeLine(std::FILE *stream, const QString &line)
{
    const QByteArray utf8 = line.toUtf8() + '\n';
    if (std::fwrite(utf8.constData(), 1, std::size_t(utf8.size()), stream) != std::size_t(utf8.size())
        || std::fflush(stream) != 0)
        throw StateError(QStringLiteral("Could not write the self-check result."));
}

// Opens the database (creating or migrating it), checks its schema version,
// integrity and foreign keys, and reports one line. Returns the exit code.
int runSelfCheck()
{
    AppDatabase database(DatabaseMigrations::schema());
    // The database is closed on every path, also when writing the failure line throws.
    struct CloseOnExit {
        AppDatabase &database;
        ~CloseOnExit() noexcept(false) { database.close(); }
    } closeOnExit{database};
    try {
        // The first read opens the file, with recovery, migration and maintenance.
        QString schema;
        QString integrity;
        bool foreignKeysOk = false;
        database.read([&](SqlConnection &connection) {
            schema = firstValueText(connection.query(QStringLiteral("PRAGMA user_version")));
            integrity = firstValueText(connection.query(QStringLiteral("PRAGMA integrity_check")));
            foreignKeysOk = connection.query(QStringLiteral("PRAGMA foreign_key_check")).empty();
        });
        const QString expectedSchema = QString::number(DatabaseMigrations::currentVersion);
        if (schema == expectedSchema && integrity == QStringLiteral("ok") && foreignKeysOk) {
            writeLine(stdout, QStringLiteral("Orvel ") + buildVersionText() + QStringLiteral(" self-check: schema=")
                                  + schema + QStringLiteral(" integrity=") + integrity
                                  + QStringLiteral(" foreignKeys=ok"));
            return 0;
        }
        throw StateError(QStringLiteral("schema=") + schema + QStringLiteral(" integrity=") + integrity
                         + QStringLiteral(" foreignKeys=") + (foreignKeysOk ? QStringLiteral("ok") : QStringLiteral("failed"))
                         + QStringLiteral(" expectedSchema=") + expectedSchema);
    } catch (const std::exception &error) {
        writeLine(stderr, QStringLiteral("Orvel self-check failed: ") + describeError(error));
        return 1;
    }
}

// Makes the SQLite library ready for the process before anything else uses it.
void prepareSqlite()
{
    SqlConnection memory = SqlConnection::open(QStringLiteral(":memory:"));
    memory.close();
}

bool hasSelfCheckArgument(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (QString::fromLocal8Bit(argv[i]) == QStringLiteral("--self-check"))
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    tuneProcessHeap();
    StartupStopwatch::process().start();
    // The self-check runs on machines without a display, so it needs only the core toolkit.
    if (hasSelfCheckArgument(argc, argv)) {
        QCoreApplication application(argc, argv);
        prepareSqlite();
        return runSelfCheck();
    }
    // The home-screen widget's entries run instead of the window, each over its own channel.
    if (const auto entry = widgetEntryArgument(argc, argv)) {
        const auto keyring = [](KeychainSecureStorage &system) {
            return std::vector{secureStorageProvider.bind(static_cast<SecureStorage *>(&system))};
        };
        if (*entry == QStringLiteral("quick-task")) {
            OrvelApplication application(argc, argv);
            prepareToolkit();
            prepareSqlite();
            KeychainSecureStorage system;
            return widgetQuickTaskMain(keyring(system));
        }
        QCoreApplication application(argc, argv);
        prepareSqlite();
        KeychainSecureStorage system;
        return runHeadlessWidgetEntry(*entry, keyring(system));
    }
    OrvelApplication application(argc, argv);
    prepareToolkit();
    prepareSqlite();
    const ErrorHooks hooks(LocalDiagnostics::instance());
    AppDatabase database(DatabaseMigrations::schema());
    DesktopStartup startup(database, buildRootView, LocalDiagnostics::instance(), StartupStopwatch::process(), nullptr,
                           programNetworkBindings());
    startup.start();
    return application.exec();
}
