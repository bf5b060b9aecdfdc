#pragma once

#include <QString>
#include <chrono>
#include <optional>

namespace orvel {

// How often automatic sync checks the server: the responsive profile or the battery-saving one.
enum class SyncIntervalPreference { standard, powerSaver };

// The three remote poll delays a preference stands for.
struct SyncPollingProfile {
    std::chrono::seconds idleBaseInterval;
    std::chrono::seconds idleMaxInterval;
    std::chrono::seconds afterChangeInterval;
};

namespace syncIntervalPreference {

QString label(SyncIntervalPreference preference);
QString toStored(SyncIntervalPreference preference);
// "power_saver" and the older "300" are the power saver; anything else, and no row, standard.
SyncIntervalPreference fromStored(const std::optional<QString> &stored);
const SyncPollingProfile &profile(SyncIntervalPreference preference);

// The app_settings key the choice is kept under.
QString settingKey();

} // namespace syncIntervalPreference

} // namespace orvel
