#pragma once

#include "sync/transport/sync_wire_records.h"

#include <QString>
#include <QWidget>
#include <vector>

namespace orvel {

// The Turkish label of a server's audit event type; an unknown type gets a general label.
QString auditEventLabel(const QString &eventType);
// A device id short enough for a list row: past 12 characters, its first 8 and "…".
QString shortAuditDeviceId(const QString &deviceId);
// DD.MM.YYYY HH:MM in local time, as the account screens show instants.
QString syncLocalDateTime(const Instant &at);

// "Hesap hareketleri": the account's last security events, in the order the server sent them.
class SyncAccountAuditEventsPage : public QWidget {
public:
    explicit SyncAccountAuditEventsPage(const std::vector<SyncAccountAuditEvent> &events, QWidget *parent = nullptr);
};

} // namespace orvel
