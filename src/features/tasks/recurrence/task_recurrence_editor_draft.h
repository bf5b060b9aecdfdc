#pragma once

#include "features/tasks/recurrence/task_recurrence_editor.h"

#include <QDate>
#include <QString>
#include <optional>
#include <set>
#include <variant>

namespace orvel::detail {

// What the recurrence editor holds beside its text fields. Days are UTC midnights.
struct RecurrenceEditorChoices {
    QString description; // carried unchanged: the form has no field for it
    QString assignmentKey;
    RecurrenceFrequency frequency = RecurrenceFrequency::daily;
    std::set<int> weekdays; // ISO, 1 Monday .. 7 Sunday
    Instant startDay;
    std::optional<Instant> endDay;
};

// The texts of the editor's fields as typed.
struct RecurrenceEditorTexts {
    QString title;
    QString interval;
    QString dueOffset;
};

RecurrenceEditorChoices initialRecurrenceChoices(const TaskRecurrenceEditorInputs &inputs);
RecurrenceEditorTexts initialRecurrenceTexts(const TaskRecurrenceEditorInputs &inputs);

// A rule of one weekday starts on the start day's weekday; daily and monthly rules have none.
void changeRecurrenceFrequency(RecurrenceEditorChoices &choices, RecurrenceFrequency frequency);
// A weekly rule keeps one day at most; selected weekdays gain or lose the day.
void toggleRecurrenceWeekday(RecurrenceEditorChoices &choices, int weekday, bool selected);
// The end day goes when the new start day passes it; the weekdays stay.
void pickRecurrenceStartDay(RecurrenceEditorChoices &choices, const QDate &day);
void pickRecurrenceEndDay(RecurrenceEditorChoices &choices, const QDate &day);

// The schedule and template of the form, or the text of the first check that failed.
using RecurrenceSubmission = std::variant<TaskRecurrenceEditorResult, QString>;
RecurrenceSubmission submitRecurrenceEditor(const RecurrenceEditorChoices &choices, const RecurrenceEditorTexts &texts,
                                            const std::optional<TaskRecurrenceTemplate> &initialTemplate);

} // namespace orvel::detail
