#pragma once

#include <QString>

namespace orvel {

// Recorded focus time on a creator block: "59 sn", "1 dk 1 sn", "1 sa 1 dk", and with seconds
// left over the minutes always shown ("1 sa 0 dk 5 sn"). A negative time counts as none.
QString formatCreatorTaskSeconds(int seconds);

} // namespace orvel
