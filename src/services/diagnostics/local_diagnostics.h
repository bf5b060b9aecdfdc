#pragma once

#include "core/utils/clock.h"

#include <QString>
#include <exception>
#include <functional>
#include <mutex>

namespace orvel {

// The program's local error log: background failures no screen shows, appended as text
// entries to "diagnostics/orvel-errors.log" under the support directory. Only written,
// never read. Writes run one at a time in call order; none of them ever throws to its
// caller. Safe to call from any thread.
class LocalDiagnostics {
public:
    using SupportDirectory = std::function<QString()>;

    // The process-wide log, created at its first use over AppRuntime::supportDirectory.
    static LocalDiagnostics &instance();

    explicit LocalDiagnostics(SupportDirectory supportDirectory, Clock clock = systemClock);

    // Appends "[<UTC instant>] <tag>\n<error>\n<stackTrace>\n\n"; a failed write prints
    // "Orvel diagnostics write failed: <reason>" to standard error and loses the entry.
    void record(const QString &tag, const QString &error, const QString &stackTrace = {});
    // The same for an exception, by its describeError text.
    void record(const QString &tag, const std::exception_ptr &error, const QString &stackTrace = {});
    // Runs `action`; when it throws, records the error under `tag` instead of passing it on.
    void guard(const QString &tag, const std::function<void()> &action);
    // The log file's path, resolving the support directory anew.
    QString logFile() const;

private:
    void _write(const QString &tag, const QString &error, const QString &stackTrace);

    SupportDirectory _supportDirectory;
    Clock _clock;
    std::mutex _writeTail;
};

} // namespace orvel
