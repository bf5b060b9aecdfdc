/*
 * Translates the tour's completion to and from its stored text.
 */
#include "providers/shell/app_tour_controller.h"

using namespace Qt::StringLiterals;

namespace orvel {

QString AppTourSetting::key() { return u"app_tour_v1_completed"_s; }
AppTourState AppTourSetting::decode(const std::optional<QString> &stored)
{
    // An empty optional never equals a value, so a missing row gives pending.
    return stored == u"1"_s ? AppTourState::completed : AppTourState::pending;
}
// Only completion is ever stored.
QString AppTourSetting::encode(AppTourState) { return u"1"_s; }

} // namespace orvel
