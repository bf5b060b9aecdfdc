#pragma once

#include "providers/shell/stored_setting_controller.h"

namespace orvel {

struct RoutineAdvancedModeSetting {
    static QString key();
    static bool decode(const std::optional<QString> &stored);
    static QString encode(bool advanced);
};

// The routines page's view ("routine_advanced_mode"): simple until the row has been read,
// then advanced only for exactly "1".
class RoutineAdvancedModeController : public StoredSettingController<bool, RoutineAdvancedModeSetting> {
public:
    explicit RoutineAdvancedModeController(AppDatabase &database) : StoredSettingController(database, false) {}

    // Throws when the choice cannot be stored, showing the stored view again.
    void setAdvanced(bool advanced) { storeOrShowStored(advanced); }
};

} // namespace orvel
