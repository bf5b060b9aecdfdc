#pragma once

#include <QString>

namespace orvel {

// The app_settings rows the outbox store owns.
inline QString syncLocalBindingSettingKey() { return QStringLiteral("orvel_cloud_sync_local_binding_account_id"); }
inline QString syncCooldownSettingKey() { return QStringLiteral("orvel_cloud_sync_cooldown_until"); }

} // namespace orvel
