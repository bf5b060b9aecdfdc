/*
 * Chooses the data directory and ensures it exists before returning it.
 */
#include "core/platform/app_runtime.h"

#include "core/errors/errors.h"
#include "core/platform/private_directory.h"
#include "core/utils/text.h"

#include <QStandardPaths>

namespace orvel {

QString AppRuntime::supportDirectory()
{
    QString directory = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const QString overridden = trimEcma(qEnvironmentVariable("ORVEL_DATA_DIR"));
    if (!overridden.isEmpty())
        directory = overridden;
    // Empty here means that neither the variable nor the platform gave a location; throwing now
    // keeps an empty path from ensurePrivateDirectory().
    if (directory.isEmpty())
        throw StateError(QStringLiteral("No application data directory is available."));
    ensurePrivateDirectory(directory);
    return directory;
}

} // namespace orvel
