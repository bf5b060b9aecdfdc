#include "core/platform/app_runtime.h"

#include "core/errors/errors.h"
#include "core/platform/file_system_error.h"
#include "core/utils/text.h"

#include <QDir>
#include <QStandardPaths>

namespace orvel {

QString AppRuntime::supportDirectory()
{
    QString directory = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const QString overridden = trimEcma(qEnvironmentVariable("ORVEL_DATA_DIR"));
    if (!overridden.isEmpty())
        directory = overridden;
    if (directory.isEmpty())
        throw StateError(QStringLiteral("No application data directory is available."));
    if (!QDir().mkpath(directory))
        throw FileSystemError(QStringLiteral("Creation failed"), directory, 0,
                              QStringLiteral("cannot create directory"));
    return directory;
}

} // namespace orvel
