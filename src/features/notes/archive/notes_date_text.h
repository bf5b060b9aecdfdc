#pragma once

#include "core/utils/instant.h"

#include <QString>

namespace orvel {

// An instant as the notes screens write it: the local day and 24-hour time, "07.03.2024 09:05".
QString formatNotesDateTime(const Instant &instant);

} // namespace orvel
