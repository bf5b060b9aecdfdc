/*
 * Reads the answer from the environment at each call; an unset variable counts as no.
 */
#include "core/platform/automated_run.h"

#include <QString>

namespace orvel {

bool isAutomatedRun() { return qEnvironmentVariable("ORVEL_AUTOMATED_RUN").toLower() == QStringLiteral("true"); }

} // namespace orvel
