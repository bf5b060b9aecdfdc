/*
 * Builds the routine, task and idea rows of the today page out of shared helpers for keys,
 * captions, the line layout and the spinner. Each constructor reads its inputs once, wires every
 * button to one callback and ends with setBusy, which needs the finished line to place a spinner
 * in. Later changes come through setBusy and setRunning; other changes to an item need a new row.
 * Clicks go straight to the callbacks, and a row does not mark itself busy.
 */
#include "features/today/today_rows.h"

#include "ui/theme/orvel_theme.h"
#include "features/shared/document/text_styles.h"
#include "features/shared/widgets/busy_circle.h"
#include "features/today/today_clamped_label.h"
#include "features/today/today_routine_progress.h"
#include "features/today/today_widgets.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kTodayRowBusySize = 18;
constexpr int kTodayRowIconSize = 20;

// The prefix "today-task" with id 42 gives "today-task-42". An item without an id ends in 0, so
// two such items under one prefix would share a key.
QString todayRowKey(const QString &prefix, const std::optional<qint64> &id)
{
    return prefix + u"-"_s + QString::number(id.value_or(0));
}

// One line in the muted caption style, cut with an ellipsis; hidden without text.
QLabel *todayRowCaption(const QString &key, const QString &text)
{
    auto *caption = new TodayClampedLabel(text, 1);
    caption->setObjectName(key);
    caption->setFont(smallBodyFont(caption->font()));
    caption->setForegroundRole(QPalette::PlaceholderText);
    caption->setVisible(!text.isEmpty());
    return caption;
}

// `under` is a caption in the task and idea rows and the progress widget in the routine row. The
// layout has no parent yet; it gets one when it is added to the row's line.
QVBoxLayout *todayRowTexts(QLabel *title, QWidget *under)
{
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(title);
    texts->addWidget(under);
    return texts;
}

// Installs the line as the row's own layout, which todayRowSpinner later fetches again through
// row.layout().
QHBoxLayout *todayRowLine(QWidget *row)
{
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 6, 0, 6);
    line->setSpacing(10);
    return line;
}

// The spinner of a busy row, put into `row`'s line before `before` the first time it is asked for.
BusyCircle *todayRowSpinner(BusyCircle *&spinner, QWidget &row, QWidget *before, const QString &key)
{
    // `spinner` refers to the row's own `_busy` member, so the widget made here is remembered and
    // found again on the next call.
    if (!spinner) {
        // Most rows are never busy: the spinner and its turning timer are made only for those that are.
        spinner = new BusyCircle(kTodayRowBusySize, 2);
        spinner->setObjectName(key);
        // The cast holds because the rows get their layout from todayRowLine, which makes a
        // QHBoxLayout. A row with another kind of layout would break it.
        auto *line = static_cast<QBoxLayout *>(row.layout());
        // `before` must already be in the line, since its index gives the spinner's place.
        // Inserting also makes the row the spinner's parent, and so its owner.
        line->insertWidget(line->indexOf(before), spinner, 0, Qt::AlignVCenter);
    }
    return spinner;
}

} // namespace

// Nothing, rather than an empty text, lets the task row leave out the separator as well.
std::optional<QString> todayEstimateText(const Task &task)
{
    if (!task.estimatedMinutes())
        return std::nullopt;
    return u"Tahmin: "_s + QString::number(*task.estimatedMinutes()) + u" dk"_s;
}

// Routines.

TodayRoutineRow::TodayRoutineRow(const TodayRoutineRowInputs &inputs, TodayRoutineRowActions actions, QWidget *parent)
    : QWidget(parent)
{
    const Routine &routine = inputs.routine;
    setObjectName(todayRowKey(u"today-routine"_s, routine.id()));
    auto *title = new TodayClampedLabel(routine.title(), 4);
    title->setObjectName(todayRowKey(u"today-routine-title"_s, routine.id()));
    auto *progress =
        new TodayRoutineProgress(todayRoutineProgress(routine, inputs.now, inputs.completions, inputs.seconds));
    // Kept as a member because the spinner may be made long after `inputs` is gone. It has to be
    // set before the setBusy call at the end, which may already need it.
    _busyKey = todayRowKey(u"today-routine-busy"_s, routine.id());
    _timer = new TodayTimerButton(inputs.running);
    _timer->setObjectName(todayRowKey(u"today-routine-timer"_s, routine.id()));
    // Only this one callback is copied into the connection; the row does not hold on to the
    // actions struct. The same pattern serves the other buttons.
    connect(_timer, &QAbstractButton::clicked, this, [toggle = actions.toggleTimer] { toggle(); });
    // The mode is looked up for the same moment as the progress above, so button and figures
    // follow the same target. For a routine counted by time `_increment` stays null.
    if (routine.completionTargetFor(inputs.now).mode() == RoutineCompletionMode::repetitions) {
        _increment = new TodayActionButton(OrvelIcon::add, u"Bir tekrar tamamla"_s, TodayActionButton::Look::tonal);
        _increment->setObjectName(todayRowKey(u"today-routine-increment"_s, routine.id()));
        connect(_increment, &QAbstractButton::clicked, this, [increment = actions.increment] { increment(); });
    }

    QHBoxLayout *line = todayRowLine(this);
    line->addWidget(new TodayRingMark(kTodayRowIconSize), 0, Qt::AlignTop);
    line->addLayout(todayRowTexts(title, progress), 1);
    line->addWidget(_timer, 0, Qt::AlignVCenter);
    if (_increment)
        line->addWidget(_increment, 0, Qt::AlignVCenter);
    // Has to come last: a row built busy inserts its spinner before the timer button, which must
    // be in the line by then.
    setBusy(inputs.busy);
}

void TodayRoutineRow::setBusy(bool busy)
{
    // An idle row without a spinner skips this, as asking for one would create it. Once made, the
    // spinner stays and is shown or hidden.
    if (busy || _busy)
        todayRowSpinner(_busy, *this, _timer, _busyKey)->setVisible(busy);
    _timer->setVisible(!busy);
    if (_increment)
        _increment->setVisible(!busy);
}

void TodayRoutineRow::setRunning(bool running) { _timer->setRunning(running); }

// Tasks.

TodayTaskRow::TodayTaskRow(const TodayTaskRowInputs &inputs, TodayTaskRowActions actions, QWidget *parent)
    : QWidget(parent)
{
    const Task &task = inputs.task;
    setObjectName(todayRowKey(u"today-task"_s, task.id()));
    _check = new QCheckBox;
    _check->setObjectName(todayRowKey(u"today-task-check"_s, task.id()));
    _check->setToolTip(u"Tamamla"_s);
    _check->setAccessibleName(task.title());
    connect(_check, &QCheckBox::toggled, this, [this, complete = actions.complete](bool checked) {
        if (!checked)
            return;
        // The box stays unchecked: the task leaves the list once its completion has reloaded.
        const QSignalBlocker quiet(_check);
        // The blocker keeps this reset from emitting `toggled` a second time. It lasts until the
        // handler ends, so the box also stays silent while complete() runs.
        _check->setChecked(false);
        complete();
    });
    _busyKey = todayRowKey(u"today-task-busy"_s, task.id());

    auto *title = new TodayClampedLabel(task.title(), 2);
    title->setObjectName(todayRowKey(u"today-task-title"_s, task.id()));
    // The parts that exist are joined by a dot: a detail and an estimate of 25 minutes end in "·
    // Tahmin: 25 dk", while an estimate alone has no dot. With neither, the text is empty and the
    // caption hides itself.
    QStringList details;
    if (inputs.detail)
        details << *inputs.detail;
    if (const auto estimate = todayEstimateText(task))
        details << *estimate;
    QLabel *detail = todayRowCaption(todayRowKey(u"today-task-detail"_s, task.id()), details.join(u" · "_s));

    QHBoxLayout *line = todayRowLine(this);
    line->addWidget(_check, 0, Qt::AlignTop);
    line->addLayout(todayRowTexts(title, detail), 1);
    if (inputs.isFocus) {
        auto *focus = new QLabel(u"ODAK"_s);
        focus->setObjectName(todayRowKey(u"today-task-focus"_s, task.id()));
        QFont heavy = smallLabelFont(focus->font());
        heavy.setWeight(QFont::Black);
        focus->setFont(heavy);
        // A changed copy of the label's palette, so the accent colour applies to this label and
        // not to the rest of the row.
        QPalette accent = focus->palette();
        accent.setColor(QPalette::WindowText, OrvelTheme::of(accent).accentText());
        focus->setPalette(accent);
        line->addWidget(focus, 0, Qt::AlignVCenter);
    }
    // Without permission the button is not made at all and its pointer stays null, which setBusy
    // has to allow for; the same goes for `_skip` below.
    if (inputs.canReschedule) {
        _reschedule = new TodayActionButton(OrvelIcon::calendarCheck, u"Yeniden planla"_s, TodayActionButton::Look::plain);
        _reschedule->setObjectName(todayRowKey(u"today-reschedule-task"_s, task.id()));
        connect(_reschedule, &QAbstractButton::clicked, this, [reschedule = actions.reschedule] { reschedule(); });
        line->addWidget(_reschedule, 0, Qt::AlignVCenter);
    }
    if (inputs.canSkip) {
        _skip = new TodayActionButton(OrvelIcon::fastForward, u"Geçmiş oluşumları atla"_s, TodayActionButton::Look::plain);
        _skip->setObjectName(todayRowKey(u"today-skip-overdue-task"_s, task.id()));
        connect(_skip, &QAbstractButton::clicked, this, [skip = actions.skip] { skip(); });
        line->addWidget(_skip, 0, Qt::AlignVCenter);
    }
    _timer = new TodayTimerButton(inputs.running);
    _timer->setObjectName(todayRowKey(u"today-task-timer"_s, task.id()));
    connect(_timer, &QAbstractButton::clicked, this, [toggle = actions.toggleTimer] { toggle(); });
    line->addWidget(_timer, 0, Qt::AlignVCenter);
    setBusy(inputs.busy);
}

void TodayTaskRow::setBusy(bool busy)
{
    // The spinner sits just before the check box in the line, and since one of the two is hidden
    // at a time, it appears in the box's place.
    if (busy || _busy)
        todayRowSpinner(_busy, *this, _check, _busyKey)->setVisible(busy);
    _check->setVisible(!busy);
    // Either pointer may be null. Disabled buttons keep their room in the line, so the title's
    // width does not change because of them when the row turns busy.
    for (TodayActionButton *button : {_reschedule, _skip}) {
        if (button)
            button->setEnabled(!busy);
    }
}

void TodayTaskRow::setRunning(bool running) { _timer->setRunning(running); }

// Content ideas.

TodayIdeaRow::TodayIdeaRow(const TodayIdeaRowInputs &inputs, TodayIdeaRowActions actions, QWidget *parent)
    : QWidget(parent), _open(std::move(actions.open))
{
    // The hand cursor appears only when a click on the row does something, matching the test in
    // mouseReleaseEvent.
    if (_open)
        setCursor(Qt::PointingHandCursor);
    const CreatorContentIdea &idea = inputs.idea;
    setObjectName(todayRowKey(inputs.keyPrefix, idea.id()));
    // The same flag picks both icon and tone, so a critical idea shows a warning in the error tone
    // and any other a light bulb in the accent tone.
    auto *mark = new TodayIconLabel(idea.isCritical() ? OrvelIcon::warning : OrvelIcon::lightBulb,
                                    idea.isCritical() ? TodayTone::error : TodayTone::accent, kTodayRowIconSize);
    mark->setObjectName(todayRowKey(inputs.keyPrefix + u"-mark"_s, idea.id()));
    auto *title = new TodayClampedLabel(idea.title(), 2);
    title->setObjectName(todayRowKey(inputs.keyPrefix + u"-title"_s, idea.id()));
    QLabel *detail = todayRowCaption(todayRowKey(inputs.keyPrefix + u"-detail"_s, idea.id()), inputs.detail);
    _busyKey = todayRowKey(inputs.keyPrefix + u"-busy"_s, idea.id());
    _reschedule = new TodayActionButton(OrvelIcon::calendarCheck, u"Yeniden planla"_s, TodayActionButton::Look::plain);
    // Unlike the other keys this one leaves out `keyPrefix`: idea 5 has "today-reschedule-idea-5"
    // in whichever list it is shown.
    _reschedule->setObjectName(todayRowKey(u"today-reschedule-idea"_s, idea.id()));
    connect(_reschedule, &QAbstractButton::clicked, this, [reschedule = actions.reschedule] { reschedule(); });
    _timer = new TodayTimerButton(inputs.running);
    _timer->setObjectName(todayRowKey(inputs.keyPrefix + u"-timer"_s, idea.id()));
    connect(_timer, &QAbstractButton::clicked, this, [toggle = actions.toggleTimer] { toggle(); });

    QHBoxLayout *line = todayRowLine(this);
    line->addWidget(mark, 0, Qt::AlignTop);
    line->addLayout(todayRowTexts(title, detail), 1);
    line->addWidget(_reschedule, 0, Qt::AlignVCenter);
    line->addWidget(_timer, 0, Qt::AlignVCenter);
    setBusy(inputs.busy);
}

// The spinner takes the place of the reschedule button alone. The timer button is left as it is,
// so it can still be used while the idea is busy.
void TodayIdeaRow::setBusy(bool busy)
{
    if (busy || _busy)
        todayRowSpinner(_busy, *this, _reschedule, _busyKey)->setVisible(busy);
    _reschedule->setVisible(!busy);
}

void TodayIdeaRow::setRunning(bool running) { _timer->setRunning(running); }

// Opens on release rather than on press, and only if the left button is let go inside the row, so
// dragging off the row cancels the click. Other releases go on to QWidget. Nothing in the row is
// used after _open() returns.
void TodayIdeaRow::mouseReleaseEvent(QMouseEvent *event)
{
    if (_open && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        event->accept();
        _open();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

} // namespace orvel
