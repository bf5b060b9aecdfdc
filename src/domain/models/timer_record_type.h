#pragma once

#include <QString>

namespace orvel {

// The kind of a timer record: which table it lives in and what it was timed on.
enum class TimerRecordType { task, routine, category, creatorIdea, creatorTask, creatorPlatform };

class TimerRecordTypeLabel {
public:
    // The type whose stored value equals `value` exactly; any other text is a task.
    static TimerRecordType fromDatabaseValue(const QString &value);
    static QString databaseValue(TimerRecordType type);
    // The Turkish name shown in the history.
    static QString label(TimerRecordType type);
};

} // namespace orvel
