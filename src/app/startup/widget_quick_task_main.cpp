/*
 * Runs the quick-task window as a program of its own, from theme to exit code. A method channel
 * joins the two sides: its native end is served by an adapter over standard input and output, its
 * program end by the session host, which is also the window. The database is created first and
 * closed last, with all that uses it living in an inner scope between the two.
 */
#include "app/startup/widget_quick_task_main.h"

#include "core/database/handle/app_database.h"
#include "core/database/schema/database_migrations.h"
#include "features/widget_quick_task/widget_quick_task_session_host.h"
#include "mobile/stdio/stdio_channel_adapter.h"
#include "providers/container/provider_container.h"
#include "providers/core_providers.h"
#include "ui/theme/orvel_theme.h"

#include <QApplication>
#include <QPointer>

namespace orvel {

int widgetQuickTaskMain(const std::vector<ProviderBinding> &bindings)
{
    QApplication::setPalette(OrvelTheme::dark().palette());
    qApp->setStyleSheet(OrvelTheme::dark().styleSheet());
    // The desktop window may be open beside it: no single-instance claim.
    AppDatabase database(DatabaseMigrations::schema(), false);
    // Declared outside the scope so that the exit code outlives the objects the event loop worked
    // with.
    int code = 0;
    {
        std::vector<ProviderBinding> containerBindings{appDatabaseBinding(database)};
        containerBindings.insert(containerBindings.end(), bindings.begin(), bindings.end());
        ProviderContainer container(containerBindings);
        const MethodChannel::Ends channel = MethodChannel::connect(widget_quick_task::channelName());
        StdioChannelAdapter native(channel.native, writeStandardOutputLine);
        // The callbacks below need the window before it exists, so they capture this pointer,
        // which is filled in after construction. It is declared before the host and therefore
        // outlives it, and it turns null if the window is destroyed.
        QPointer<QWidget> window;
        WidgetQuickTaskSessionHost host({.container = &container,
                                         .channel = channel.program,
                                         .openDatabase = [&database] { database.databaseFilePath(); },
                                         .closeActivity =
                                             [&window] {
                                                 // While the pointer is still null only the quit
                                                 // request is made.
                                                 if (window)
                                                     window->close();
                                                 QCoreApplication::quit();
                                             }});
        window = &host;
        host.resize(480, 760);
        host.show();
        // Reading starts only once the host is built and shown, so there is a window behind the
        // channel when input arrives.
        native.readFrom(stdin);
        code = QApplication::exec();
    }
    // By now the host, adapter and container are destroyed, in that order, so none of them can
    // still reach the database.
    database.close();
    return code;
}

} // namespace orvel
