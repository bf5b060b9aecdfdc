#pragma once

#include "core/utils/instant.h"
#include "core/utils/json.h"

#include <QString>
#include <optional>

namespace orvel {

// The widget's request to complete one task, with the task's last-modified time as the widget
// showed it.
class AndroidTaskCompletionEvent {
public:
    AndroidTaskCompletionEvent(QString eventId, qint64 taskId, Instant expectedUpdatedAt)
        : _eventId(std::move(eventId)), _taskId(taskId), _expectedUpdatedAt(expectedUpdatedAt)
    {
    }

    // The event of a map {"eventId", "kind": "taskCompletion", "action": "complete", "taskId"
    // (an integer of at least 1), "expectedUpdatedAt" (ISO-8601)}; texts are trimmed. None for
    // anything else.
    static std::optional<AndroidTaskCompletionEvent> tryParse(const Json &value);

    const QString &eventId() const { return _eventId; }
    qint64 taskId() const { return _taskId; }
    const Instant &expectedUpdatedAt() const { return _expectedUpdatedAt; }

    bool operator==(const AndroidTaskCompletionEvent &) const = default;

private:
    QString _eventId;
    qint64 _taskId;
    Instant _expectedUpdatedAt;
};

} // namespace orvel
