/*
 * Encodes the creator switch and reads it directly from the database, without a controller.
 */
#include "providers/shell/creator_feature_controller.h"

using namespace Qt::StringLiterals;

namespace orvel {

QString CreatorEnabledSetting::key() { return u"orvel_creator_enabled"_s; }
// An empty optional differs from "0", so a missing row gives true, as does unexpected text such as
// "false".
bool CreatorEnabledSetting::decode(const std::optional<QString> &stored) { return stored != u"0"_s; }
QString CreatorEnabledSetting::encode(bool enabled) { return enabled ? u"1"_s : u"0"_s; }

bool readCreatorEnabled(AppDatabase &database)
{
    return CreatorEnabledSetting::decode(readAppSetting(database, CreatorEnabledSetting::key()));
}

} // namespace orvel
