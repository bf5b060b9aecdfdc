#pragma once

#include "core/utils/json.h"
#include "domain/models/note_link.h"

#include <QString>

namespace orvel {

// A note link as it travels between devices. Its sync id is the link id of its note and
// target, so a value that exists names its link exactly. Links have no byte budget.
class NoteLinkWire {
public:
    // Exactly the five link keys. FormatError "Geçersiz not bağlantısı kimliği." for an
    // endpoint that is not one, "Geçersiz not bağlantısı türü." for another target type,
    // "Geçersiz not bağlantısı verisi." for anything else, a sync id that is not the
    // link id included.
    static NoteLinkWire fromJson(const Json &value);

    const QString &syncId() const { return _syncId; }
    const QString &noteSyncId() const { return _noteSyncId; }
    const NoteLinkTarget &target() const { return _target; }

    Json toJson() const;

private:
    NoteLinkWire(QString syncId, QString noteSyncId, NoteLinkTarget target)
        : _syncId(std::move(syncId)), _noteSyncId(std::move(noteSyncId)), _target(std::move(target))
    {
    }

    QString _syncId;
    QString _noteSyncId;
    NoteLinkTarget _target;
};

} // namespace orvel
