#pragma once

#include "providers/container/provider_binding.h"

#include <QObject>
#include <QWidget>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace orvel {

class AppDatabase;
class ApplicationTheme;
class ExternalChangeFollower;
class KeychainSecureStorage;
class LocalDiagnostics;
class SecureStorage;
class ProviderContainer;
class QtAppLifecycleSource;
class StartupStopwatch;
class StartupWindow;

// The desktop program from its loading view on: shows the loading view, opens the database after
// the first frame (on a worker thread, so the view keeps turning), then runs the root view over a
// provider container bound to that database, themed, in the loading window's place (where the
// window manager puts it when the loading window had none yet), and takes the start-up time at the
// end of its first frame; after that frame it warms the document editor ahead, in steps behind
// the window's repaints (warmCreatorEditorAhead), so the first idea opened does not pay for it.
// When opening fails: one line "Orvel database bootstrap failed: <error>"
// on standard error, a "database-bootstrap" entry in the diagnostics log, the database closed, and
// the failure view for the rest of the process. The running window follows what other processes
// commit to the database (ExternalChangeFollower). The program's secrets go to `secureStorage`, or,
// when none is given, to the operating system's keyring; the usage figures and the update checks go
// where `networkBindings` say, nowhere without them. Used on the UI thread.
class DesktopStartup {
public:
    using RootViewBuilder = std::function<std::unique_ptr<QWidget>(ProviderContainer &)>;
    enum class Stage { loading, running, failed };

    DesktopStartup(AppDatabase &database, RootViewBuilder rootView, LocalDiagnostics &diagnostics,
                   StartupStopwatch &stopwatch, SecureStorage *secureStorage = nullptr,
                   std::vector<ProviderBinding> networkBindings = {});
    // Waits for an opening still under way.
    ~DesktopStartup();
    DesktopStartup(const DesktopStartup &) = delete;
    DesktopStartup &operator=(const DesktopStartup &) = delete;

    void start();

    Stage stage() const { return _stage; }
    // The window shown: the start-up window while loading or failed, the root view when running.
    QWidget *window() const;
    // The container of the running root view; null before and on failure.
    ProviderContainer *container() const { return _stage == Stage::running ? _container.get() : nullptr; }

private:
    void _openDatabaseAndRunApp();
    void _opened(const std::exception_ptr &error);
    void _runApp();
    void _fail(const std::exception_ptr &error);

    AppDatabase &_database;
    RootViewBuilder _rootView;
    LocalDiagnostics &_diagnostics;
    StartupStopwatch &_stopwatch;
    Stage _stage = Stage::loading;
    std::unique_ptr<StartupWindow> _startupWindow;
    // The focus timer hears the application's lifecycle from Qt; it outlives the container.
    std::unique_ptr<QtAppLifecycleSource> _lifecycle;
    // The program's secrets go to the keyring; it outlives the container.
    SecureStorage *_secureStorage;
    // Where the program's network features go (the telemetry endpoint, the update source); a
    // start-up without them (tests) sends nothing.
    std::vector<ProviderBinding> _networkBindings;
    std::unique_ptr<KeychainSecureStorage> _systemKeyring;
    std::unique_ptr<ProviderContainer> _container;
    std::unique_ptr<ApplicationTheme> _theme;
    std::unique_ptr<QWidget> _root;
    std::unique_ptr<ExternalChangeFollower> _externalChanges;
    QObject _context; // deferred steps go with the start-up
};

} // namespace orvel
