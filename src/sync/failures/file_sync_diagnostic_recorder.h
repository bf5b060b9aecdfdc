#pragma once

#include "core/platform/app_runtime.h"
#include "core/utils/clock.h"
#include "sync/failures/sync_failure_presentation.h"

#include <QString>
#include <functional>

namespace orvel {

// Keeps the last presented sync failures in "sync-diagnostics.jsonl" in the support directory:
// one JSON object a line (when, code, kind, action, whether it recovers by itself), oldest first.
// Nothing a user typed or a server said is written, so the file can be shared as it is.
class FileSyncDiagnosticRecorder {
public:
    static constexpr int kLineLimit = 100;

    explicit FileSyncDiagnosticRecorder(std::function<QString()> supportDirectory = AppRuntime::supportDirectory,
                                        Clock clock = systemClock);

    // Adds the record and keeps the newest kLineLimit lines. Never throws: a record that cannot
    // be written is lost. Blocks on the file; callers off the UI thread.
    void record(const SyncFailurePresentation &presentation) const;

    QString path() const;

private:
    std::function<QString()> _supportDirectory;
    Clock _clock;
};

} // namespace orvel
