#pragma once

#include <QString>

namespace orvel {

// The version text of this build, as the program reports it.
inline QString buildVersionText()
{
    return QStringLiteral("v0.4.0+26");
}

} // namespace orvel
