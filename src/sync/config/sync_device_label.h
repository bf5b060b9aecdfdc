#pragma once

#include <QString>
#include <functional>
#include <future>
#include <optional>

namespace orvel {

enum class SyncDeviceIcon { unlinked, tablet, iphone, android, computer, devices };

// This device's label and how other devices of the account are named on screen.
class SyncDeviceLabel {
public:
    // The product label and, when it adds something, the Windows edition, at most 128 code
    // points. Worked out once per product label and device id for the life of the process.
    static std::shared_future<QString> resolve(const QString &productLabel, const QString &deviceId);

    // The cleaned name (or "Adsız cihaz"), " · " and the short code of the id.
    static QString displayName(const QString &deviceId, const std::optional<QString> &deviceName);
    // The first four hex digits of the id's SHA-256, in upper case.
    static QString shortCode(const QString &deviceId);
    static SyncDeviceIcon iconFor(const std::optional<QString> &deviceName, bool revoked);
};

namespace detail {

// The label of `productLabel` on a machine whose edition name is `edition` (none: unreadable).
QString deviceLabelFor(const QString &productLabel, const std::optional<QString> &edition);
// Inner white space runs become one blank; blank or "unknown" in any case gives none.
std::optional<QString> cleanDeviceText(const std::optional<QString> &text);

} // namespace detail

} // namespace orvel
