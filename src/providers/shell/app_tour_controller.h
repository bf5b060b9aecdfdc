#pragma once

#include "providers/shell/stored_setting_controller.h"

namespace orvel {

// Whether this device has been through the first-run tour: loading until the stored row has
// been read, then completed or pending; it never goes back.
enum class AppTourState { loading, pending, completed };

struct AppTourSetting {
    static QString key();
    static AppTourState decode(const std::optional<QString> &stored);
    static QString encode(AppTourState state);
};

// The tour's completion ("app_tour_v1_completed"): completed only for exactly "1"; any other
// value or no row leaves the tour pending. An unreadable row stays loading, so the tour is
// not shown in this run.
class AppTourController : public StoredSettingController<AppTourState, AppTourSetting> {
public:
    explicit AppTourController(AppDatabase &database) : StoredSettingController(database, AppTourState::loading) {}

    // Completed at once, then stored; throws when the write fails, staying completed for the
    // rest of the run (the next start shows the tour again).
    void markCompleted() { store(AppTourState::completed); }
};

} // namespace orvel
