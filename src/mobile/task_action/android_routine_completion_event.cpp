/*
 * Turns a widget's routine request into a typed event, or into none as soon as one field is
 * missing, malformed or out of range.
 */
#include "mobile/task_action/android_routine_completion_event.h"

#include "core/platform/channel_values.h"
#include "core/utils/text.h"
#include "mobile/task_action/widget_event_header.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Four digits, a hyphen, two digits, a hyphen, two digits, nothing else.
bool matchesDatePattern(const QString &text)
{
    // Checks the shape only: "2024-13-99" passes, while "2024-1-05" fails for having nine
    // characters.
    if (text.size() != 10)
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool hyphen = i == 4 || i == 7;
        if (hyphen ? text[i] != u'-' : !isEcmaDigit(text[i].unicode()))
            return false;
    }
    return true;
}

} // namespace

std::optional<AndroidRoutineCompletionEvent> AndroidRoutineCompletionEvent::tryParse(const Json &value)
{
    // Covers kind and action as well: a request meant for another action yields no id and is
    // refused below.
    const auto eventId = widgetEventId(value, u"routineCompletion"_s, u"increment"_s);
    const auto routineDate = nonEmptyText(channelEntry(value, "routineDate"));
    const auto targetId = integerValue(channelEntry(value, "targetId"));
    const auto expectedCount = integerValue(channelEntry(value, "expectedCount"));
    // A count of 0 is valid, being a day without completions so far, whereas ids start at 1.
    if (!eventId || !targetId || *targetId < 1 || !expectedCount || *expectedCount < 0 || !routineDate
        || !matchesDatePattern(*routineDate))
        return std::nullopt;
    return AndroidRoutineCompletionEvent(*targetId, *routineDate, *expectedCount);
}

} // namespace orvel
