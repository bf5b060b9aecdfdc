#pragma once

#include "core/errors/errors.h"

#include <QString>

namespace orvel {

// Every way the updater can fail.
enum class UpdateFailureCode {
    unsupportedPlatform,
    invalidConfiguration,
    network,
    httpStatus,
    malformedManifest,
    unsupportedManifestSchema,
    invalidManifest,
    download,
    disk,
    integrityMismatch,
    installerLaunch,
    unknown,
};

// A failure of the manifest, the download, the verification or the launch: its code decides what
// the user reads; the message is a diagnostic.
class UpdateFailureError : public OrvelError {
public:
    UpdateFailureError(UpdateFailureCode code, const QString &message) : OrvelError(message), _code(code) {}
    UpdateFailureCode code() const { return _code; }

private:
    UpdateFailureCode _code;
};

// The text users read for a failure of `code`.
QString updateFailureText(UpdateFailureCode code);
// The code's name for the log ("httpStatus").
QString updateFailureCodeName(UpdateFailureCode code);

} // namespace orvel
