/*
 * Appends text entries to a log file, one at a time under a mutex. Each write resolves the path,
 * makes the directory and both log files private, moves a full log aside, then appends and syncs
 * the entry. A failure in these steps becomes a line on standard error instead of reaching the
 * caller.
 */
#include "services/diagnostics/local_diagnostics.h"

#include "core/errors/errors.h"
#include "core/platform/app_runtime.h"
#include "core/platform/file_sync.h"
#include "core/platform/file_system_error.h"
#include "core/platform/private_directory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Above this size the log is moved aside before the next entry, so it stays near 1 MiB.
constexpr qint64 kRotationThreshold = 0xFFFFF;

// The log's own failures have nowhere else to go; a failing standard error is ignored.
void reportWriteFailure(const QString &reason) noexcept
{
    // Building the line can itself throw, for instance when memory runs out; in a noexcept
    // function an escaping exception would end the program.
    try {
        const QByteArray line = (u"Orvel diagnostics write failed: "_s + reason).toUtf8() + '\n';
        std::fwrite(line.constData(), 1, std::size_t(line.size()), stderr);
        std::fflush(stderr);
    } catch (...) {
    }
}

// The reason is the file's current errorString, so this has to be built before another operation
// on the same file replaces it.
FileSystemError fileError(const QString &operation, const QFile &file)
{
    return FileSystemError(operation, file.fileName(), 0, file.errorString());
}

void rotateWhenFull(const QString &path)
{
    const QFileInfo info(path);
    // A log of exactly 1,048,575 bytes stays; one byte more is moved aside. The size is checked
    // before the append, so a log can end up over the threshold by its last entry.
    if (!info.exists() || info.size() <= kRotationThreshold)
        return;
    QFile previous(path + u".previous"_s);
    // QFile::rename does not overwrite an existing target, so the older copy has to go first. Only
    // one previous log is kept.
    if (previous.exists() && !previous.remove())
        throw fileError(u"Deletion failed"_s, previous);
    QFile current(path);
    if (!current.rename(previous.fileName()))
        throw fileError(u"Rename failed"_s, current);
}

void appendAndSync(const QString &path, const QByteArray &entry)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append, kPrivateFilePermissions))
        throw fileError(u"Cannot open file"_s, file);
    // A short write counts as a failure. The flush brings out errors still hidden in Qt's buffer
    // while they can be reported, since close returns nothing.
    if (file.write(entry) != entry.size() || !file.flush())
        throw fileError(u"Write failed"_s, file);
    file.close();
    syncFile(path);
}

} // namespace

LocalDiagnostics &LocalDiagnostics::instance()
{
    // A local static is initialised once even when threads race to it. The lambda puts off the
    // directory lookup until a path is needed.
    static LocalDiagnostics diagnostics([] { return AppRuntime::supportDirectory(); });
    return diagnostics;
}

LocalDiagnostics::LocalDiagnostics(SupportDirectory supportDirectory, Clock clock)
    : _supportDirectory(std::move(supportDirectory)), _clock(std::move(clock))
{
}

void LocalDiagnostics::record(const QString &tag, const QString &error, const QString &stackTrace)
{
    // Held across rotation and append, so two threads can neither rotate at once nor mix their
    // entries. The mutex is not recursive: nothing that runs under it may record to this same log.
    const std::lock_guard lock(_writeTail);
    _write(tag, error, stackTrace);
}

void LocalDiagnostics::record(const QString &tag, const std::exception_ptr &error, const QString &stackTrace)
{
    record(tag, describeError(error), stackTrace);
}

void LocalDiagnostics::guard(const QString &tag, const std::function<void()> &action)
{
    try {
        action();
    } catch (...) {
        record(tag, std::current_exception());
    }
}

QString LocalDiagnostics::logFile() const
{
    return QDir(_supportDirectory()).filePath(u"diagnostics/orvel-errors.log"_s);
}

void LocalDiagnostics::_write(const QString &tag, const QString &error, const QString &stackTrace)
{
    try {
        const QString path = logFile();
        const QString directory = QFileInfo(path).absolutePath();
        ensurePrivateDirectory(directory);
        // Logs an earlier version left readable by others are tightened as the new ones are made.
        ensurePrivateFile(path);
        // The suffix has to match the one rotateWhenFull uses, or the moved log would miss this
        // step.
        ensurePrivateFile(path + u".previous"_s);
        rotateWhenFull(path);
        const QString entry = u"["_s + _clock().toUtc().toIsoString() + u"] "_s + tag + u"\n"_s + error + u"\n"_s
                              + stackTrace + u"\n\n"_s;
        appendAndSync(path, entry.toUtf8());
    } catch (...) {
        reportWriteFailure(describeError(std::current_exception()));
    }
}

} // namespace orvel
