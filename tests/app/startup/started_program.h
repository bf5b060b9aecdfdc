#pragma once

#include "providers/provider_test_support.h"
#include "app/startup/desktop_startup.h"
#include "app/startup/root_view.h"
#include "app/startup/startup_stopwatch.h"
#include "app/startup/startup_test_support.h"
#include "app/startup/toolkit_setup.h"
#include "data/planner_test_database.h"
#include "services/diagnostics/local_diagnostics.h"
#include "scoped_environment_variable.h"
#include "ui/widgets/shown_widgets.h"

#include <QDialog>
#include <QTemporaryDir>

namespace orvel::testing {

// The program's start-up over a test database with the real root view, its diagnostics in a
// temporary folder, and the given keyring (the operating system's when none is given);
// `window()` waits for the root view's first frame.
struct StartedProgram {
    explicit StartedProgram(AppDatabase &database, SecureStorage *keyring = nullptr)
        : diagnostics([this] { return logs.path(); }),
          startup(database, buildRootView, diagnostics, stopwatch, keyring)
    {
        stopwatch.start();
        startup.start();
    }

    // Null when the first frame did not come in time.
    QWidget *window()
    {
        return waitUntil([&] { return stopwatch.elapsed().has_value(); }) ? startup.window() : nullptr;
    }

    QTemporaryDir logs;
    LocalDiagnostics diagnostics;
    StartupStopwatch stopwatch;
    DesktopStartup startup;
};

// Waits for the first-run dialogs (consent, tour, release highlights) and dismisses them.
inline void dismissFirstRunDialogs(QWidget &window)
{
    waitUntil([&] {
        for (QDialog *dialog : window.findChildren<QDialog *>())
            if (dialog->isVisible())
                return true;
        return false;
    });
    for (QDialog *dialog : window.findChildren<QDialog *>())
        dialog->reject();
}

// The program started in the toolkit's setup on a fresh planner file, with the network switched
// off and the application font kept; `open()` gives its window with the first-run dialogs gone.
struct StartedShell {
    // Null when the first frame did not come in time.
    QWidget *open()
    {
        QWidget *window = program.window();
        if (window)
            dismissFirstRunDialogs(*window);
        return window;
    }
    const ProviderContainer &container() { return *program.startup.container(); }

    // The toolkit is set up before anything else, as the program does.
    struct PreparedToolkit {
        PreparedToolkit() { prepareToolkit(); }
    } toolkit;
    KeepApplicationFont font;
    ScopedEnvironmentVariable network{"ORVEL_DISABLE_NETWORK", QByteArray("1")};
    PlannerTestDatabase files;
    StartedProgram program{files.database()};
};

} // namespace orvel::testing
