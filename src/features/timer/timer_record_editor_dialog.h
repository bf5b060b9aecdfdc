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
    void _showTarget();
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
    QLabel *_targetIcon;
    QLabel *_targetTitle;
    QLabel *_targetKind;
    TimerDateTimeField *_start;
    TimerDateTimeField *_end;
    QLineEdit *_duration;
    QPlainTextEdit *_note;
    QLabel *_noteCount;
    QLabel *_error;
};

// The dialog's width: 600 from a window of 700 on, the whole window below.
int timerRecordEditorWidth(int windowWidth);

} // namespace orvel
