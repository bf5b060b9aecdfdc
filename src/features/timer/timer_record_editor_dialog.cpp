/*
 * Edits one time record's target, start, end, duration and note, and hands the result back as a
 * draft. `_startedAt` and `_endedAt` hold the span, while the duration lives only as text in its
 * field. Picking a start or end rewrites that text, and typing a valid duration moves the end, so
 * the three follow each other. `_submit()` checks the text and the span again before it pops the
 * draft.
 */
#include "features/timer/timer_record_editor_dialog.h"

#include "features/shared/document/text_styles.h"
#include "features/timer/timer_date_time_field.h"
#include "features/timer/timer_target_field.h"
#include "features/timer/timer_target_picker.h"
#include "features/timer/timer_texts.h"
#include "ui/widgets/dialog_button_styles.h"
#include "ui/widgets/dialog_error_line.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kEditorWideContent = 600;
constexpr int kEditorWideWindow = 700;
// A new record covers the half hour up to now; the same figure fills the duration field, so span
// and text agree from the start.
constexpr qint64 kNewRecordSeconds = 1800;
constexpr qint64 kStartBumpSeconds = 60;

QLabel *recordCaption(const QString &text)
{
    auto *label = new QLabel(text);
    label->setFont(smallBodyFont(label->font()));
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

// The layout makes `field` and `below` children of the returned box, which then owns them.
QWidget *recordCaptioned(const QString &text, QWidget *field, QLabel *below = nullptr)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(recordCaption(text));
    column->addWidget(field);
    if (below)
        column->addWidget(below);
    return box;
}


} // namespace

// A window of 700 or more gets `wide`; one of 699 gets 699 less both side margins. The lower bound
// of zero keeps a tiny window from giving a negative width.
int timerEditorContentWidth(int windowWidth, int wide)
{
    return windowWidth >= kEditorWideWindow ? wide : std::max(0, windowWidth - 2 * kTimerEditorSideMargin);
}

TimerRecordEditorDialog::TimerRecordEditorDialog(QWidget *root, std::vector<TimerRecordTarget> targets,
                                                 std::optional<TimerRecordTarget> initial,
                                                 std::optional<TimerHistoryEntry> existing, Instant now,
                                                 std::function<Instant()> clock, DialogPop<TimerRecordDraft> pop)
    : QDialog(root), _targets(std::move(targets)), _existing(std::move(existing)), _pop(std::move(pop)),
      _duration(new QLineEdit),
      _note(new QPlainTextEdit), _noteCount(new QLabel), _error(new QLabel)
{
    setObjectName(u"timer-record-editor"_s);
    const QString heading = _existing ? u"Süre kaydını düzenle"_s : u"Manuel süre ekle"_s;
    setWindowTitle(heading);
    // Without an initial target the first of the list is taken, and an empty list leaves a default
    // one.
    _target = initial ? *initial : (_targets.empty() ? TimerRecordTarget{} : _targets.front());
    // Both ends are held in local time, whether they come from the record or from `now`.
    _startedAt = _existing ? _existing->startedAt().toLocal() : now.toLocal().addSeconds(-kNewRecordSeconds);
    _endedAt = _existing ? _existing->endedAt().toLocal() : now.toLocal();

    auto *title = new QLabel(heading);
    title->setObjectName(u"timer-record-heading"_s);
    QFont large = title->font();
    large.setPixelSize(22);
    title->setFont(large);

    _targetField = new TimerTargetField(u"timer-record-target"_s);
    connect(_targetField, &QPushButton::clicked, this, [this] { _pickTarget(); });

    _start = new TimerDateTimeField(u"timer-record-start"_s, u"Başlangıç"_s, clock,
                                    [this](Instant start) { _startPicked(start); });
    _end = new TimerDateTimeField(u"timer-record-end"_s, u"Bitiş"_s, clock, [this](Instant end) { _endPicked(end); });

    _duration->setObjectName(u"timer-record-duration"_s);
    _duration->setPlaceholderText(u"SS:DD:SN"_s);
    _duration->setInputMethodHints(Qt::ImhTime);
    _duration->setMinimumHeight(40);
    // An existing record shows its stored duration, not the distance between its ends. If the two
    // differ, they stay so until a start or end is picked or a duration is typed.
    _duration->setText(formatTimerDuration(_existing ? _existing->durationSeconds() : kNewRecordSeconds));
    // textEdited fires for the user's typing but not for setText(), so `_syncDuration()` doesn't
    // loop back into `_durationEdited()`.
    connect(_duration, &QLineEdit::textEdited, this, [this] { _durationEdited(); });

    _note->setObjectName(u"timer-record-note"_s);
    _note->setPlaceholderText(u"Bu süre kaydıyla ilgili isteğe bağlı not"_s);
    _note->setTabChangesFocus(true);
    // The note field grows from two to five text lines, with 18 pixels added for its frame and
    // padding.
    const int line = QFontMetrics(_note->font()).lineSpacing();
    _note->setMinimumHeight(line * 2 + 18);
    _note->setMaximumHeight(line * 5 + 18);
    _note->setPlainText(_existing ? _existing->note() : QString());
    _noteCount->setObjectName(u"timer-record-note-count"_s);
    _noteCount->setAlignment(Qt::AlignRight);
    _noteCount->setFont(smallBodyFont(_noteCount->font()));
    const auto countNote = [this] {
        QString text = _note->toPlainText();
        // The size counts UTF-16 units, so an emoji outside the basic plane takes two of the
        // limit.
        if (text.size() > kNoteLimit) {
            // The field takes no more than the limit: what was typed or pasted past it goes.
            const QSignalBlocker quiet(_note);
            text.truncate(kNoteLimit);
            _note->setPlainText(text);
            // setPlainText() leaves the cursor at the start, where further typing would land in
            // front of the note.
            _note->moveCursor(QTextCursor::End);
        }
        _noteCount->setText(u"%1/%2"_s.arg(text.size()).arg(kNoteLimit));
    };
    connect(_note, &QPlainTextEdit::textChanged, this, countNote);
    // The note was filled before the connection existed, so the first count needs its own call; it
    // also cuts an existing note that is over the limit.
    countNote();

    prepareDialogErrorLine(*_error, u"timer-record-error"_s, palette());

    auto *cancel = new QPushButton(u"Vazgeç"_s);
    cancel->setObjectName(u"timer-record-cancel"_s);
    styleTextDialogAction(*cancel);
    // Cancelling rejects the dialog without calling `_pop`, so no draft is made.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *save = new QPushButton(u"Kaydet"_s);
    save->setObjectName(u"timer-record-save"_s);
    styleFilledDialogAction(*save, false);
    connect(save, &QPushButton::clicked, this, [this] { _submit(); });

    auto *fields = new QWidget;
    auto *fieldColumn = new QVBoxLayout(fields);
    fieldColumn->setContentsMargins(0, 0, 0, 0);
    fieldColumn->setSpacing(14);
    fieldColumn->addWidget(recordCaptioned(u"Bağlı öğe"_s, _targetField));
    fieldColumn->addWidget(_start);
    fieldColumn->addWidget(_end);
    auto *durationHelp = recordCaption(u"Süreyi değiştirirsen bitiş zamanı yeniden hesaplanır."_s);
    durationHelp->setWordWrap(true);
    fieldColumn->addWidget(recordCaptioned(u"Süre"_s, _duration, durationHelp));
    fieldColumn->addWidget(recordCaptioned(u"Not"_s, _note, _noteCount));
    fieldColumn->addWidget(_error);
    // Takes up spare height, so the fields stay together at the top.
    fieldColumn->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(u"timer-record-editor-content"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(fields);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kTimerEditorSideMargin, 24, kTimerEditorSideMargin, 20);
    column->setSpacing(16);
    column->addWidget(title);
    column->addWidget(scroll, 1);
    column->addLayout(dialogActionRow({cancel, save}));
    // Without a root the size assumed is just wide enough for the wide layout.
    const QSize window = root ? root->size() : QSize(kEditorWideWindow, 800);
    const int content = timerEditorContentWidth(window.width(), kEditorWideContent);
    scroll->setFixedWidth(content);
    // The column's side margins are added back, so the scroll area's fixed width fits exactly
    // between them.
    setFixedWidth(content + 2 * kTimerEditorSideMargin);
    resize(width(), std::min(window.height(), 640));

    _targetField->setTarget(_target);
    _start->setValue(_startedAt);
    _end->setValue(_endedAt);
}

// The picker may answer after the editor is gone, hence the guarded pointer. Closing the picker
// without a choice keeps the current target.
void TimerRecordEditorDialog::_pickTarget()
{
    const QPointer<TimerRecordEditorDialog> alive(this);
    showTimerTargetPicker(this, _targets, _target, [alive](std::optional<TimerRecordTarget> chosen) {
        if (!chosen || !alive)
            return;
        alive->_target = *chosen;
        alive->_targetField->setTarget(alive->_target);
    });
}

// Text that is half typed, unreadable or zero leaves the end alone. A valid one counts from the
// start: 2700 seconds from 10:00 put the end at 10:45.
void TimerRecordEditorDialog::_durationEdited()
{
    const std::optional<qint64> seconds = parseTimerDuration(_duration->text());
    if (!seconds || *seconds <= 0)
        return;
    _endedAt = _startedAt.addSeconds(*seconds);
    _end->setValue(_endedAt);
    _error->hide();
}

// The end stays put while it is still later than the new start. With 10:00-10:30, a start of 10:10
// leaves 20 minutes; a start of 11:00 would turn the span around, so the end becomes 11:01.
void TimerRecordEditorDialog::_startPicked(const Instant &start)
{
    _startedAt = start;
    if (!_endedAt.isAfter(_startedAt))
        _endedAt = _startedAt.addSeconds(kStartBumpSeconds);
    _start->setValue(_startedAt);
    _end->setValue(_endedAt);
    _syncDuration();
}

// An end at or before the start is kept as picked, unlike in `_startPicked()`; `_submit()` refuses
// it.
void TimerRecordEditorDialog::_endPicked(const Instant &end)
{
    _endedAt = end;
    _end->setValue(_endedAt);
    _syncDuration();
}

// A span of 90.9 seconds reads as 90, and one under a second as zero, which `_submit()` turns
// down.
void TimerRecordEditorDialog::_syncDuration()
{
    // Whole seconds cut toward zero; the difference of the microseconds does it.
    _duration->setText(formatTimerDuration(_startedAt.microsecondsUntil(_endedAt) / 1'000'000));
}

void TimerRecordEditorDialog::_submit()
{
    // The text is parsed again because `_durationEdited()` ignores invalid input: without this
    // check, a broken duration would be saved with the end left from the last valid one.
    const std::optional<qint64> seconds = parseTimerDuration(_duration->text());
    if (!seconds || *seconds < 1)
        return _showError(u"Süre SS:DD:SN biçiminde ve sıfırdan büyük olmalı."_s);
    if (!_endedAt.isAfter(_startedAt))
        return _showError(u"Bitiş zamanı başlangıçtan sonra olmalı."_s);
    // The duration comes from the text rather than the span, so a stored duration that differs
    // from its ends survives a correction of the note alone. The source marks whether the record
    // was corrected or entered by hand.
    _pop(TimerRecordDraft{.target = _target,
                          .startedAt = _startedAt,
                          .endedAt = _endedAt,
                          .durationSeconds = *seconds,
                          .note = _note->toPlainText().trimmed(),
                          .source = _existing ? TimerRecordSource::edited : TimerRecordSource::manual});
}

// The message stays until a valid duration is typed or the next refused save replaces it.
void TimerRecordEditorDialog::_showError(const QString &message)
{
    _error->setText(message);
    _error->show();
}

} // namespace orvel
