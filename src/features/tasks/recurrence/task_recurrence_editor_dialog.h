#pragma once

#include "features/tasks/recurrence/task_recurrence_editor.h"
#include "features/tasks/recurrence/task_recurrence_editor_draft.h"

#include <QDialog>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;

namespace orvel {

class OrvelIconButton;
class WeekdayChips;

// The recurrence editor's form in a scrolling column, at most 560 by 720 logical pixels. It
// checks its fields on "Kaydet" ("Dönüştür" when converting a task) and hands the schedule and
// template to `submitted`; it stores nothing and closes only through its opener.
class TaskRecurrenceEditorDialog : public QDialog {
public:
    TaskRecurrenceEditorDialog(QWidget *root, TaskRecurrenceEditorInputs inputs,
                               std::function<void(TaskRecurrenceEditorResult)> submitted);

protected:
    void changeEvent(QEvent *event) override;

private:
    QWidget *_buildForm();
    void _fillAssignments();
    void _changeFrequency(RecurrenceFrequency frequency);
    void _toggleWeekday(int weekday, bool selected);
    void _pickStartDay();
    void _pickEndDay();
    void _submit();
    void _setError(std::optional<QString> error);
    void _refresh();
    void _applyThemeColours();
    void _fitHeight();

    const TaskRecurrenceEditorInputs _inputs;
    const std::function<void(TaskRecurrenceEditorResult)> _submitted;
    detail::RecurrenceEditorChoices _choices;
    std::optional<QString> _error;

    QWidget *_form = nullptr;
    QLineEdit *_title = nullptr;
    QLabel *_assignmentIcon = nullptr;
    QComboBox *_assignment = nullptr;
    QStandardItemModel *_assignmentModel = nullptr;
    QComboBox *_frequency = nullptr;
    QLabel *_intervalLabel = nullptr;
    QLineEdit *_interval = nullptr;
    QWidget *_weekdaySection = nullptr;
    WeekdayChips *_weekdays = nullptr;
    QPushButton *_start = nullptr;
    QPushButton *_end = nullptr;
    OrvelIconButton *_clearEnd = nullptr;
    QLineEdit *_dueOffset = nullptr;
    QLabel *_errorLine = nullptr;
};

} // namespace orvel
