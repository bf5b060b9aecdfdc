#include "core/platform/build_info.h"

namespace orvel {

QString buildVersionText()
{
    return QStringLiteral(ORVEL_VERSION_TEXT);
}

} // namespace orvel
