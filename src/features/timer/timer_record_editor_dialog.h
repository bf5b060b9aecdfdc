#pragma once

#include "domain/models/timer_history_entry.h"
#include "domain/models/timer_record_draft.h"
#include "ui/dialogs/orvel_dialog.h"

#include <QDialog>
#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace orvel {

class TimerDateTimeField;
class TimerTargetField;

// Adds a record by hand or corrects one ("timer-record-editor"): its target (chosen in the
// target picker, any kind), start, end, duration and note. Start, end and duration follow the
// last edit; "Kaydet" ends with the draft once the duration and the span are sound.
class TimerRecordEditorDialog : public QDialog {
public:
    static constexpr int kNoteLimit = 10000;

    TimerRecordEditorDialog(QWidget *root, std::vector<TimerRecordTarget> targets,
                            std::optional<TimerRecordTarget> initial, std::optional<TimerHistoryEntry> existing,
                            Instant now, std::function<Instant()> clock, DialogPop<TimerRecordDraft> pop);

private:
    void _pickTarget();
    void _durationEdited();
    void _startPicked(const Instant &start);
    void _endPicked(const Instant &end);
    void _syncDuration();
    void _submit();
    void _showError(const QString &message);

    std::vector<TimerRecordTarget> _targets;
    std::optional<TimerHistoryEntry> _existing;
    DialogPop<TimerRecordDraft> _pop;
    TimerRecordTarget _target;
    Instant _startedAt;
    Instant _endedAt;
    TimerTargetField *_targetField;
    TimerDateTimeField *_start;
    TimerDateTimeField *_end;
    QLineEdit *_duration;
    QPlainTextEdit *_note;
    QLabel *_noteCount;
    QLabel *_error;
};

// The left and right margins of the timer editors around their content.
inline constexpr int kTimerEditorSideMargin = 24;

// The width of a timer editor's content: `wide` from a window of 700 on, below that the whole
// window within the dialog's own margins, so the dialog is never wider than its window.
int timerEditorContentWidth(int windowWidth, int wide);

} // namespace orvel
