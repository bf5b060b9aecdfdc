#include "sync/failures/file_sync_diagnostic_recorder.h"

#include "core/platform/durable_file_write.h"
#include "core/utils/json.h"

#include <QDir>
#include <QFile>
#include <mutex>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Records of one process are written one after another: each reads what the one before it
// wrote, so two failures at once both end up in the file.
std::mutex &recordMutex()
{
    static std::mutex mutex;
    return mutex;
}

QList<QByteArray> existingLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> lines;
    for (const QByteArray &line : file.readAll().split('\n'))
        if (!line.trimmed().isEmpty())
            lines.append(line);
    return lines;
}

} // namespace

FileSyncDiagnosticRecorder::FileSyncDiagnosticRecorder(std::function<QString()> supportDirectory, Clock clock)
    : _supportDirectory(std::move(supportDirectory)), _clock(std::move(clock))
{
}

QString FileSyncDiagnosticRecorder::path() const
{
    return QDir(_supportDirectory()).filePath(u"sync-diagnostics.jsonl"_s);
}

void FileSyncDiagnosticRecorder::record(const SyncFailurePresentation &presentation) const
{
    try {
        const std::lock_guard guard(recordMutex());
        const QString target = path();
        QList<QByteArray> lines = existingLines(target);
        Json entry = Json::object();
        entry["at"] = jsonString(_clock().toUtc().toIsoString());
        entry["code"] = jsonString(presentation.code());
        entry["kind"] = jsonString(toCode(presentation.kind()));
        entry["action"] = jsonString(toCode(presentation.action()));
        entry["automatic_recovery"] = presentation.automaticRecovery();
        lines.append(QByteArray::fromStdString(writeJsonUtf8(entry)));
        while (lines.size() > kLineLimit)
            lines.removeFirst();
        // A new file renamed over the old one: a crash leaves the old file or the new one, never a cut line.
        writeFileDurably(target, lines.join('\n') + '\n');
    } catch (...) {
        // A lost diagnostic line must never become a second failure.
    }
}

} // namespace orvel
