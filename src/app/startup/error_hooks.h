#pragma once

#include <QString>
#include <exception>

namespace orvel {

class LocalDiagnostics;

// The process's error hooks, in place while the object lives (one at a time):
// - Qt's critical and fatal messages are still shown as before, and are then written to the
//   diagnostics log under their logging category ("toolkit-error" for the default one) with
//   the stack of the call, and counted as "toolkit_error";
// - an exception that escapes an event handler (handleUncaughtError, called by
//   OrvelApplication) is written under "platform-dispatcher", counted as "platform_error" and
//   taken as handled, so the event loop goes on;
// - the text of a write the database refused, which the screens put in Turkish words, is
//   written under "database-write".
class ErrorHooks {
public:
    explicit ErrorHooks(LocalDiagnostics &diagnostics);
    // Puts the message handler that was installed before back in place.
    ~ErrorHooks();
    ErrorHooks(const ErrorHooks &) = delete;
    ErrorHooks &operator=(const ErrorHooks &) = delete;
};

// Writes a toolkit error to the log: under `context` when there is one, else under the
// fallback tag "toolkit-error"; with the current stack when `stackTrace` is empty.
void recordFrameworkError(LocalDiagnostics &diagnostics, const QString &error, const QString &context = {},
                          const QString &stackTrace = {});

// Records `error` as uncaught when hooks are in place and returns true (handled); returns
// false when none are, leaving the error to its caller.
bool handleUncaughtError(const std::exception_ptr &error);

} // namespace orvel
