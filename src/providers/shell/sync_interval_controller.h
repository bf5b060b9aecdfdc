#pragma once

#include "providers/shell/stored_setting_controller.h"
#include "sync/schedule/sync_interval_preference.h"

namespace orvel {

struct SyncIntervalSetting {
    static QString key() { return syncIntervalPreference::settingKey(); }
    static SyncIntervalPreference decode(const std::optional<QString> &stored)
    {
        return syncIntervalPreference::fromStored(stored);
    }
    static QString encode(SyncIntervalPreference preference) { return syncIntervalPreference::toStored(preference); }
};

// The stored choice of how often automatic sync polls: standard until the row has been read.
// The scheduling host restarts its polling when it changes.
class SyncIntervalController : public StoredSettingController<SyncIntervalPreference, SyncIntervalSetting> {
public:
    explicit SyncIntervalController(AppDatabase &database)
        : StoredSettingController(database, SyncIntervalPreference::standard)
    {
    }

    // Choosing the value already shown writes nothing; a failed write shows the stored value
    // again and throws.
    void setPreference(SyncIntervalPreference preference)
    {
        if (preference != state())
            storeOrShowStored(preference);
    }
};

} // namespace orvel
