/*
 * Reads the environment variable anew on each call; leaving it unset keeps the network on.
 */
#include "core/platform/network_switch.h"

#include "core/utils/text.h"

#include <QString>

using namespace Qt::StringLiterals;

namespace orvel {

bool isNetworkDisabled() { return trimEcma(qEnvironmentVariable("ORVEL_DISABLE_NETWORK")) == u"1"_s; }

} // namespace orvel
