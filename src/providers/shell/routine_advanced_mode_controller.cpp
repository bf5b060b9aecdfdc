/*
 * Maps the view choice to its stored text and back.
 */
#include "providers/shell/routine_advanced_mode_controller.h"

using namespace Qt::StringLiterals;

namespace orvel {

QString RoutineAdvancedModeSetting::key() { return u"routine_advanced_mode"_s; }
// A missing row or other text, even "true", gives false.
bool RoutineAdvancedModeSetting::decode(const std::optional<QString> &stored) { return stored == u"1"_s; }
QString RoutineAdvancedModeSetting::encode(bool advanced) { return advanced ? u"1"_s : u"0"_s; }

} // namespace orvel
