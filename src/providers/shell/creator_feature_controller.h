#pragma once

#include "providers/shell/stored_setting_controller.h"

namespace orvel {

// The stored switch: on unless "orvel_creator_enabled" holds "0" (a missing row means on).
bool readCreatorEnabled(AppDatabase &database);

struct CreatorEnabledSetting {
    static QString key();
    static bool decode(const std::optional<QString> &stored);
    static QString encode(bool enabled);
};

// Whether the creator workspace is switched on: false until the stored switch has been read,
// then on unless it holds "0".
class CreatorFeatureController : public StoredSettingController<bool, CreatorEnabledSetting> {
public:
    explicit CreatorFeatureController(AppDatabase &database) : StoredSettingController(database, false) {}

    void setEnabled(bool enabled) { store(enabled); }
};

} // namespace orvel
