#pragma once

#include <QString>

namespace orvel {

// A duration in whole seconds as the task detail page writes it: «4dk 05sn» below an hour,
// «2s 07dk» from an hour on.
QString formatTaskDetailDuration(qint64 seconds);

} // namespace orvel
