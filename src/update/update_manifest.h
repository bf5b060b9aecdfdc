#pragma once

#include "core/utils/json.h"
#include "update/semantic_version.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace orvel {

inline constexpr qint64 kMaxInstallerBytes = 524'288'000;

// The installer of the newest release: an https address on the installer host under
// "/orvel/releases/", its lower-case SHA-256 and its exact size.
struct InstallerInfo {
    QString url;
    QString sha256;
    qint64 sizeBytes = 0;

    // Throws UpdateFailureError (invalidManifest) at the first broken rule.
    static InstallerInfo fromJson(const Json &value, const QString &installerHost);
    bool operator==(const InstallerInfo &) const = default;
};

// The accepted manifest of the update server.
struct UpdateManifest {
    SemanticVersion latestVersion;
    SemanticVersion minimumSupportedVersion;
    bool mandatory = false;
    InstallerInfo installer;
    QStringList releaseNotes;

    // Checks in the documented order; throws UpdateFailureError at the first failure.
    static UpdateManifest fromJson(const Json &value, const QString &installerHost);
    bool operator==(const UpdateManifest &) const = default;
};

struct UpdateDecision {
    bool updateAvailable = false;
    bool mandatory = false;
};

// A newer release is available when the manifest's latest version is greater than `installed`;
// it is mandatory when the manifest says so or `installed` is below the minimum supported one.
UpdateDecision decideUpdate(const SemanticVersion &installed, const UpdateManifest &manifest);

} // namespace orvel
