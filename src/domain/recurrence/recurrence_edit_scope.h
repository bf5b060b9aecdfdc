#pragma once

namespace orvel {

// Which occurrences an edit or a skip of one occurrence reaches: that one alone, it and
// every later one, or the whole series.
enum class RecurrenceEditScope { single, future, all };

} // namespace orvel
