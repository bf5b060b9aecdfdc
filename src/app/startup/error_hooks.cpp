#include "app/startup/error_hooks.h"

#include "app/startup/stack_trace.h"
#include "application/common/store_failure_log.h"
#include "application/common/telemetry_reporter.h"
#include "services/diagnostics/local_diagnostics.h"

#include <QtGlobal>
#include <atomic>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Messages may come from any thread, so the hook's state is atomic.
std::atomic<LocalDiagnostics *> hookedDiagnostics = nullptr;
std::atomic<QtMessageHandler> previousHandler = nullptr;

const QString kFrameworkFallbackTag = u"toolkit-error"_s;

void onMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Qt hands back its own console handler when no other was installed.
    if (const QtMessageHandler previous = previousHandler.load())
        previous(type, context, message);
    if (type != QtCriticalMsg && type != QtFatalMsg)
        return;
    // A critical message raised while writing the log must not write the log again.
    thread_local bool recording = false;
    LocalDiagnostics *diagnostics = hookedDiagnostics.load();
    if (!diagnostics || recording)
        return;
    recording = true;
    const QString category = context.category ? QString::fromUtf8(context.category) : QString();
    recordFrameworkError(*diagnostics, message, category == u"default"_s ? QString() : category);
    TelemetryReporter::recordError(u"toolkit_error"_s);
    recording = false;
}

} // namespace

ErrorHooks::ErrorHooks(LocalDiagnostics &diagnostics)
{
    hookedDiagnostics = &diagnostics;
    previousHandler = qInstallMessageHandler(onMessage);
    StoreFailureLog::setSink(
        [&diagnostics](const std::exception_ptr &error) { diagnostics.record(u"database-write"_s, error); });
}

ErrorHooks::~ErrorHooks()
{
    StoreFailureLog::setSink({});
    qInstallMessageHandler(previousHandler.exchange(nullptr));
    hookedDiagnostics = nullptr;
}

void recordFrameworkError(LocalDiagnostics &diagnostics, const QString &error, const QString &context,
                          const QString &stackTrace)
{
    diagnostics.record(context.isEmpty() ? kFrameworkFallbackTag : context, error,
                       stackTrace.isEmpty() ? currentStackTrace() : stackTrace);
}

bool handleUncaughtError(const std::exception_ptr &error)
{
    LocalDiagnostics *diagnostics = hookedDiagnostics.load();
    if (!diagnostics)
        return false;
    // A C++ exception carries no stack of where it was thrown.
    diagnostics->record(u"platform-dispatcher"_s, error);
    TelemetryReporter::recordError(u"platform_error"_s);
    return true;
}

} // namespace orvel
