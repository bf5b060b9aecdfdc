#pragma once

#include "core/utils/json.h"

#include <QString>
#include <optional>

namespace orvel {

// The widget's request to add one completion to a routine on a day, with the day's count as
// the widget showed it. The request's event id is checked but not kept.
class AndroidRoutineCompletionEvent {
public:
    AndroidRoutineCompletionEvent(qint64 targetId, QString routineDate, qint64 expectedCount)
        : _targetId(targetId), _routineDate(std::move(routineDate)), _expectedCount(expectedCount)
    {
    }

    // The event of a map {"eventId", "kind": "routineCompletion", "action": "increment",
    // "targetId" (an integer of at least 1), "routineDate" ("DDDD-DD-DD", digits not checked as
    // a calendar day), "expectedCount" (an integer of at least 0)}; texts are trimmed.
    static std::optional<AndroidRoutineCompletionEvent> tryParse(const Json &value);

    qint64 targetId() const { return _targetId; }
    const QString &routineDate() const { return _routineDate; }
    qint64 expectedCount() const { return _expectedCount; }

    bool operator==(const AndroidRoutineCompletionEvent &) const = default;

private:
    qint64 _targetId;
    QString _routineDate;
    qint64 _expectedCount;
};

} // namespace orvel
