/*
 * Gives the text name of an override operation through a lookup table.
 */
#include "domain/recurrence/recurrence_override_operation.h"

#include "domain/models/enum_names.h"

using namespace Qt::StringLiterals;

namespace orvel {

QString recurrenceOverrideOperationName(RecurrenceOverrideOperation operation)
{
    // Built once, on the first call; the size 3 must grow with each added operation.
    static const EnumNames<RecurrenceOverrideOperation, 3> names{{
        {RecurrenceOverrideOperation::update, u"update"_s},
        {RecurrenceOverrideOperation::skip, u"skip"_s},
        {RecurrenceOverrideOperation::stop, u"stop"_s},
    }};
    return enumName(names, operation);
}

} // namespace orvel
