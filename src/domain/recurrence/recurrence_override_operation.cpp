#include "domain/recurrence/recurrence_override_operation.h"

namespace orvel {

QString recurrenceOverrideOperationName(RecurrenceOverrideOperation operation)
{
    switch (operation) {
    case RecurrenceOverrideOperation::update: return QStringLiteral("update");
    case RecurrenceOverrideOperation::skip: return QStringLiteral("skip");
    case RecurrenceOverrideOperation::stop: return QStringLiteral("stop");
    }
    return QStringLiteral("update");
}

} // namespace orvel
