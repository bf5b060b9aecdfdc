#include "app/startup/desktop_startup.h"

#include "ui/platform/keychain_secure_storage.h"
#include "ui/platform/qt_app_lifecycle_source.h"
#include "providers/container/provider_container.h"
#include "providers/core_providers.h"
#include "providers/focus/focus_timer_providers.h"
#include "providers/telemetry/telemetry_providers.h"
#include "app/startup/external_change_follower.h"
#include "app/startup/startup_stopwatch.h"
#include "app/startup/startup_window.h"
#include "features/shared/document/creator_editor_warmup.h"
#include "ui/theme/application_theme.h"
#include "application/common/telemetry_reporter.h"
#include "core/database/handle/app_database.h"
#include "core/errors/errors.h"
#include "services/diagnostics/local_diagnostics.h"

#include <QTimer>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Nothing is left to tell of a standard error that cannot be written.
void writeErrorLine(const QString &line)
{
    const QByteArray utf8 = line.toUtf8() + '\n';
    std::fwrite(utf8.constData(), 1, std::size_t(utf8.size()), stderr);
    std::fflush(stderr);
}

// The root window takes the loading window's place with its frame and its size, so the window
// does not jump (move() places a window's frame, setGeometry() its client area). Until the window
// manager has placed the loading window, its client area stands where it was made, at the
// screen's corner, where no framed window the window manager placed can stand; put there, the
// root window's title bar would lie above the screen, so the window manager places it instead.
// The loading window's frame may be known before its place is: the place decides.
void takePlaceOf(QWidget &root, const QWidget &loading)
{
    root.resize(loading.size());
    if (loading.geometry().topLeft() != QPoint())
        root.move(loading.pos());
}

} // namespace

DesktopStartup::DesktopStartup(AppDatabase &database, RootViewBuilder rootView, LocalDiagnostics &diagnostics,
                               StartupStopwatch &stopwatch, SecureStorage *secureStorage,
                               std::vector<ProviderBinding> networkBindings)
    : _database(database), _rootView(std::move(rootView)), _diagnostics(diagnostics), _stopwatch(stopwatch),
      _secureStorage(secureStorage), _networkBindings(std::move(networkBindings))
{
}

// The container's end waits for its threads, the opening among them.
DesktopStartup::~DesktopStartup() = default;

QWidget *DesktopStartup::window() const
{
    if (_root)
        return _root.get();
    return _startupWindow.get();
}

void DesktopStartup::start()
{
    _startupWindow = std::make_unique<StartupWindow>();
    _startupWindow->showLoading();
    _startupWindow->show();
    // After the first frame of the loading view.
    QTimer::singleShot(0, &_context, [this] { _openDatabaseAndRunApp(); });
}

void DesktopStartup::_openDatabaseAndRunApp()
{
    // The container comes first, unread, so that the opening runs on its threads.
    _lifecycle = std::make_unique<QtAppLifecycleSource>();
    if (!_secureStorage) {
        _systemKeyring = std::make_unique<KeychainSecureStorage>();
        _secureStorage = _systemKeyring.get();
    }
    std::vector<ProviderBinding> bindings{
        appDatabaseBinding(_database),
        secureStorageProvider.bind(_secureStorage),
        focusTimerEnvironmentProvider.bind(FocusTimerEnvironment{
            .lifecycle = _lifecycle.get(), .tickers = eventLoopTickerFactory(), .diagnostics = &_diagnostics}),
    };
    bindings.insert(bindings.end(), _networkBindings.begin(), _networkBindings.end());
    _container = std::make_unique<ProviderContainer>(std::move(bindings));
    // Recovery, the safety copy, migrations and maintenance can take a while: off the UI thread.
    _container->workers().run([this] { _database.databaseFilePath(); },
                              [this](std::exception_ptr error) { _opened(error); }, &_context);
}

void DesktopStartup::_opened(const std::exception_ptr &error)
{
    try {
        if (error)
            std::rethrow_exception(error);
        _runApp();
    } catch (...) {
        _fail(std::current_exception());
    }
}

void DesktopStartup::_runApp()
{
    _theme = std::make_unique<ApplicationTheme>(*_container);
    _root = _rootView(*_container);
    takePlaceOf(*_root, *_startupWindow);
    _root->show();
    _externalChanges = std::make_unique<ExternalChangeFollower>(*_root, _database, *_container);
    _startupWindow.reset();
    _stage = Stage::running;
    // At the end of the root view's first frame.
    QTimer::singleShot(0, &_context, [this] {
        if (const auto elapsed = _stopwatch.stop())
            TelemetryReporter::recordStartup(*elapsed);
        // What the first opened document would pay once, paid while the user looks at the window.
        warmCreatorEditorAhead(&_context);
    });
}

void DesktopStartup::_fail(const std::exception_ptr &error)
{
    _externalChanges.reset();
    _root.reset();
    _theme.reset();
    _container.reset();
    const QString text = describeError(error);
    writeErrorLine(u"Orvel database bootstrap failed: "_s + text);
    _diagnostics.record(u"database-bootstrap"_s, text);
    try {
        _database.close();
    } catch (const std::exception &) {
        // The failure is already told; the failure view comes whatever the close does.
    }
    if (!_startupWindow) {
        _startupWindow = std::make_unique<StartupWindow>();
        _startupWindow->show();
    }
    _startupWindow->showFailure();
    _stage = Stage::failed;
}

} // namespace orvel
