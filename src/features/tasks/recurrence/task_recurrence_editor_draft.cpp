/*
 * Holds the editor's logic without any widgets. The inputs become starting choices and texts, the
 * change functions apply one user action each to the choices, and submission checks everything and
 * builds the schedule and the template. The caller owns the choices and passes them to each step,
 * so nothing is kept here between calls. Some states that cannot be saved, such as a weekly series
 * without a day, are allowed while editing and refused only on submission.
 */
#include "features/tasks/recurrence/task_recurrence_editor_draft.h"

#include "core/errors/errors.h"
#include "core/utils/text.h"
#include "features/tasks/recurrence/task_recurrence_editor_assignment.h"

#include <vector>

using namespace Qt::StringLiterals;

namespace orvel::detail {
namespace {

// An interval beyond the range of int does not parse, like any other text that is no count.
std::optional<int> recurrenceInterval(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// For other frequencies the set of weekdays is emptied when the frequency changes.
bool recurrenceTakesWeekdays(RecurrenceFrequency frequency)
{
    return frequency == RecurrenceFrequency::weekly || frequency == RecurrenceFrequency::selectedWeekdays;
}

// The id after the first ":" of an assignment key of `kind`.
std::optional<qint64> recurrenceAssignedId(const QString &key, const QString &kind)
{
    // For "category:12" and the kind "category" the colon is at index 8, so the text from index 9,
    // "12", is parsed. "none" starts with neither kind and gives no id.
    if (!key.startsWith(kind))
        return std::nullopt;
    const qsizetype colon = key.indexOf(u':');
    return colon < 0 ? std::nullopt : parseRecurrenceDecimal(key.mid(colon + 1));
}

} // namespace

RecurrenceEditorChoices initialRecurrenceChoices(const TaskRecurrenceEditorInputs &inputs)
{
    const std::optional<RecurrenceSchedule> &schedule = inputs.initialSchedule;
    const std::optional<TaskRecurrenceTemplate> &taskTemplate = inputs.initialTemplate;
    RecurrenceEditorChoices choices;
    // The form has no field for the description; it is carried here so that saving hands it back
    // unchanged.
    choices.description = taskTemplate ? taskTemplate->description() : QString();
    // The key can name only one target, so a category wins if the template has both.
    if (taskTemplate && taskTemplate->categoryId())
        choices.assignmentKey = u"category:"_s + QString::number(*taskTemplate->categoryId());
    else if (taskTemplate && taskTemplate->platformId())
        choices.assignmentKey = u"platform:"_s + QString::number(*taskTemplate->platformId());
    else
        choices.assignmentKey = u"none"_s;
    if (schedule) {
        choices.frequency = schedule->frequency();
        choices.weekdays = {schedule->weekdays().begin(), schedule->weekdays().end()};
        choices.startDay = normalizeDate(schedule->startDate());
        if (schedule->endDate())
            choices.endDay = normalizeDate(*schedule->endDate());
    } else {
        choices.startDay = normalizeDate(inputs.defaultStartDay);
    }
    return choices;
}

RecurrenceEditorTexts initialRecurrenceTexts(const TaskRecurrenceEditorInputs &inputs)
{
    const std::optional<TaskRecurrenceTemplate> &taskTemplate = inputs.initialTemplate;
    RecurrenceEditorTexts texts;
    texts.title = taskTemplate ? taskTemplate->title() : QString();
    // A new series starts at every 1 unit, which already passes the check on saving.
    texts.interval = inputs.initialSchedule ? QString::number(inputs.initialSchedule->interval()) : u"1"_s;
    // Without an offset the text stays empty, which submission reads as no due date offset and not
    // as 0.
    if (taskTemplate && taskTemplate->dueOffsetDays())
        texts.dueOffset = QString::number(*taskTemplate->dueOffsetDays());
    return texts;
}

// Keeps the weekdays in line with the frequency. Daily and monthly clear them; a weekly kind with
// none starts from the weekday of the start day. Existing days survive a switch between the two
// weekly kinds, so {1, 3} stays as it is under weekly, and saving is refused until one day is
// picked.
void changeRecurrenceFrequency(RecurrenceEditorChoices &choices, RecurrenceFrequency frequency)
{
    choices.frequency = frequency;
    if (!recurrenceTakesWeekdays(frequency))
        choices.weekdays.clear();
    else if (choices.weekdays.empty())
        choices.weekdays = {choices.startDay.weekday()};
}

void toggleRecurrenceWeekday(RecurrenceEditorChoices &choices, int weekday, bool selected)
{
    // Clearing first keeps at most one day: picking 3 over {1} gives {3}. Deselecting leaves the
    // set empty, which submission refuses.
    if (choices.frequency == RecurrenceFrequency::weekly) {
        choices.weekdays.clear();
        if (selected)
            choices.weekdays.insert(weekday);
    } else if (choices.frequency == RecurrenceFrequency::selectedWeekdays) {
        if (selected)
            choices.weekdays.insert(weekday);
        else
            choices.weekdays.erase(weekday);
    }
}

void pickRecurrenceStartDay(RecurrenceEditorChoices &choices, const QDate &day)
{
    choices.startDay = Instant::utc(day.year(), day.month(), day.day());
    // An end day before the new start is dropped, not moved along. One equal to the start is kept,
    // giving a range of a single day.
    if (choices.endDay && choices.endDay->date() < day)
        choices.endDay.reset();
}

void pickRecurrenceEndDay(RecurrenceEditorChoices &choices, const QDate &day)
{
    choices.endDay = Instant::utc(day.year(), day.month(), day.day());
}

// The checks run in a fixed order and the first failure decides the message, so the user sees one
// problem at a time.
RecurrenceSubmission submitRecurrenceEditor(const RecurrenceEditorChoices &choices, const RecurrenceEditorTexts &texts,
                                            const std::optional<TaskRecurrenceTemplate> &initialTemplate)
{
    const QString title = trimUnicode(texts.title);
    const std::optional<int> interval = recurrenceInterval(trimUnicode(texts.interval));
    const QString dueOffsetText = trimUnicode(texts.dueOffset);
    // Empty text and unreadable text both give no value here. The later check therefore looks at
    // the text again: "" passes as no offset, "0" is accepted, and "-1" or "abc" is refused.
    const std::optional<qint64> dueOffset =
        dueOffsetText.isEmpty() ? std::nullopt : parseRecurrenceDecimal(dueOffsetText);

    if (title.isEmpty())
        return u"Görev adı yazın."_s;
    // The test for a value comes first, so the number is read only if the text could be parsed.
    if (!interval || *interval < 1)
        return u"Aralık en az 1 olmalı."_s;
    if (!dueOffsetText.isEmpty() && (!dueOffset || *dueOffset < 0))
        return u"Son tarih farkı 0 veya daha büyük olmalı."_s;
    const std::vector<int> weekdays(choices.weekdays.begin(), choices.weekdays.end());
    // Refuses an empty set as well as several days left over from the selected-weekdays frequency.
    if (choices.frequency == RecurrenceFrequency::weekly && weekdays.size() != 1)
        return u"Haftalık tekrar için tek gün seçin."_s;
    if (choices.frequency == RecurrenceFrequency::selectedWeekdays && weekdays.empty())
        return u"En az bir hafta günü seçin."_s;

    // The constructors may refuse values that passed the checks above. Their ArgumentError becomes
    // a message like the others; exceptions of other types pass on to the caller.
    try {
        RecurrenceSchedule schedule(choices.startDay, choices.frequency, *interval, choices.endDay, weekdays);
        // Status, priority, estimate, meaningfulness and sort order have no field in the form, so
        // they come from the initial template, or from fixed defaults for a new series. The key
        // has a single prefix, so at most one of the two ids at the end is set.
        TaskRecurrenceTemplate taskTemplate({
            .title = title,
            .description = choices.description,
            .status = initialTemplate ? initialTemplate->status() : TaskStatus::planned,
            .priority = initialTemplate ? initialTemplate->priority() : 1,
            .estimatedMinutes = initialTemplate ? initialTemplate->estimatedMinutes() : std::nullopt,
            .dueOffsetDays = dueOffset,
            .isMeaningful = initialTemplate ? initialTemplate->isMeaningful() : true,
            .sortOrder = initialTemplate ? initialTemplate->sortOrder() : 0.0,
            .categoryId = recurrenceAssignedId(choices.assignmentKey, u"category"_s),
            .platformId = recurrenceAssignedId(choices.assignmentKey, u"platform"_s),
        });
        return TaskRecurrenceEditorResult{std::move(schedule), std::move(taskTemplate)};
    } catch (const ArgumentError &error) {
        return error.message();
    }
}

} // namespace orvel::detail
