#pragma once

#include "core/utils/instant.h"
#include "domain/models/timer_record_target.h"
#include "ui/dialogs/orvel_dialog.h"

#include <QDialog>
#include <functional>
#include <vector>

class QLabel;

namespace orvel {

class ProviderContainer;
class TimerDateTimeField;
class TimerTargetField;

struct ActiveTimerEditDraft {
    TimerRecordTarget target;
    Instant startedAt;
};

// Corrects the running timer ("active-timer-editor"): its target and its start, which may lie
// neither in the future nor more than 365 days back.
class ActiveTimerEditorDialog : public QDialog {
public:
    ActiveTimerEditorDialog(QWidget *root, std::vector<TimerRecordTarget> targets, TimerRecordTarget initial,
                            Instant startedAt, std::function<Instant()> clock, DialogPop<ActiveTimerEditDraft> pop);

private:
    void _pickTarget();
    void _submit();
    void _setError(const QString &message);

    std::vector<TimerRecordTarget> _targets;
    std::function<Instant()> _clock;
    DialogPop<ActiveTimerEditDraft> _pop;
    TimerRecordTarget _target;
    Instant _startedAt;
    TimerTargetField *_targetField;
    TimerDateTimeField *_start;
    QLabel *_error;
};

// Opens the editor on the running timer and applies what it gives, reporting on `page`.
void showActiveTimerEditor(QWidget *page, const ProviderContainer &container);

} // namespace orvel
