#pragma once

#include <QString>
#include <optional>

namespace orvel {

// How a timer record came about.
enum class TimerRecordSource { timer, manual, edited, restored };

class TimerRecordSourceLabel {
public:
    // The source whose stored value equals `value` exactly; anything else, and none, is timer.
    static TimerRecordSource fromDatabaseValue(const std::optional<QString> &value);
    static QString databaseValue(TimerRecordSource source);
    // The Turkish name shown in the history.
    static QString label(TimerRecordSource source);
};

} // namespace orvel
