#pragma once

#include <QString>
#include <QStringList>

namespace orvel {

// The app_settings keys of the apply store: a prefix and the URL-safe Base64 (with "=") of
// the UTF-8 of the parts joined by NUL characters, so any text is a safe key part.
QString syncSettingKey(const QString &prefix, const QStringList &parts);

inline const QString kDeferredDeleteV2Prefix = QStringLiteral("sync.deferred-delete.v2.");
inline const QString kDeferredDeleteV1Prefix = QStringLiteral("sync.deferred-delete.v1.");
inline const QString kDeferredDeleteQuarantinePrefix = QStringLiteral("sync.deferred-delete.quarantine.");
inline const QString kDeferredDeleteRepairPrefix = QStringLiteral("sync.deferred-delete.snapshot-repair-required.v1.");
inline const QString kCapabilitiesKey = QStringLiteral("sync.capabilities.v1");
// Where a snapshot download resumes: its id, expiry, account, device and capability list.
inline const QString kSnapshotCheckpointKey = QStringLiteral("sync.snapshot-checkpoint.v1");
// A remote change this device refused for good, with its reason, kept for the user and a retry.
inline const QString kSetAsideChangePrefix = QStringLiteral("sync.set-aside-change.v1.");

} // namespace orvel
