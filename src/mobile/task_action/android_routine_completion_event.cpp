#include "mobile/task_action/android_routine_completion_event.h"

#include "core/utils/text.h"
#include "core/platform/channel_values.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Four digits, a hyphen, two digits, a hyphen, two digits, nothing else.
bool matchesDatePattern(const QString &text)
{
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
    if (!value.is_object())
        return std::nullopt;
    const auto eventId = nonEmptyText(channelEntry(value, "eventId"));
    const auto kind = nonEmptyText(channelEntry(value, "kind"));
    const auto action = nonEmptyText(channelEntry(value, "action"));
    const auto routineDate = nonEmptyText(channelEntry(value, "routineDate"));
    const auto targetId = integerValue(channelEntry(value, "targetId"));
    const auto expectedCount = integerValue(channelEntry(value, "expectedCount"));
    if (!eventId || kind != u"routineCompletion"_s || action != u"increment"_s || !targetId || *targetId < 1
        || !expectedCount || *expectedCount < 0 || !routineDate || !matchesDatePattern(*routineDate))
        return std::nullopt;
    return AndroidRoutineCompletionEvent(*targetId, *routineDate, *expectedCount);
}

} // namespace orvel
