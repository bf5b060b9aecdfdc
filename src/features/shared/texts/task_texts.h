#pragma once

#include "core/utils/instant.h"

#include <QString>
#include <optional>

namespace orvel {

class Task;

// A task's planned or due day as every task screen prints it: «05.03.2026», the day as
// stored (no zone conversion); nothing for no day.
QString formatTaskDueDate(const std::optional<Instant> &day);

// What "Metni kopyala" puts on the clipboard: the title, and after a blank line the trimmed
// description when there is one.
QString taskClipboardText(const Task &task);

} // namespace orvel
