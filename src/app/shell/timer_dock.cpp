/*
 * Shows the focus timer in the sidebar's footer, either hidden or as an idle or running form in a
 * compact or full layout. New timer states and setForm calls both go through _show, which replaces
 * the widgets only when the form changes and otherwise just rewrites the texts, so the buttons
 * stay in place while the time advances. Nothing is built until setForm has been called once.
 * Presses go to the caller's actions or, for stopping, to the timer commands in the container.
 */
#include "app/shell/timer_dock.h"

#include "providers/container/provider_container.h"
#include "providers/focus/focus_timer_providers.h"
#include "app/shell/discard_later.h"
#include "app/shell/timer_dock_action.h"
#include "app/shell/timer_duration_text.h"
#include "ui/theme/orvel_theme.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/orvel_icons.h"
#include "ui/widgets/snack_bar_overlay.h"
#include "application/common/command_result.h"
#include "services/focus_timer/focus_timer_toggle_failure.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvel {
namespace {

constexpr int kCompactButton = 40;
constexpr int kCardPadding = 10;
constexpr int kLeadingSquare = 28;
constexpr int kRowGap = 8;
constexpr double kCardTint = 0.10;
constexpr double kCardBorder = 0.45;
constexpr double kPillTint = 0.24;
constexpr auto kFailureDuration = 4s;

bool isCreatorTarget(const std::optional<TimerTargetType> &type)
{
    // An empty type equals none of the three, so a timer without a target type does not count as a
    // creator timer.
    return type == TimerTargetType::creatorIdea || type == TimerTargetType::creatorTask ||
           type == TimerTargetType::creatorPlatform;
}

QColor tinted(const QWidget &widget, double opacity)
{
    // Mixed from the widget's palette at each paint, so a changed theme shows at the next repaint
    // without a stored colour to update.
    return mixColors(widget.palette().color(QPalette::Base), OrvelTheme::primary(), opacity);
}

// The full dock's surface: tinted and bordered in the primary colour, answering a tap on
// any spot of it that no button covers.
class DockCard final : public QWidget {
public:
    // An empty onTap leaves the card inert: it keeps the ordinary cursor and ignores releases.
    DockCard(std::function<void()> onTap, QWidget *parent) : QWidget(parent), _onTap(std::move(onTap))
    {
        setObjectName(u"timer-dock-card"_s);
        if (_onTap)
            setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A pen 1 px wide is centred on its path. Moving the path in by half a pixel keeps the
        // whole border inside the widget: on a card 200 px wide it runs from 0.5 to 199.5 and
        // covers 0 to 200.
        const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(tinted(*this, kCardBorder), 1));
        painter.setBrush(tinted(*this, kCardTint));
        painter.drawRoundedRect(shape, 12, 12);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The widget that was pressed also receives a release outside its bounds, so the position
        // is checked: dragging off the card before letting go cancels the tap.
        if (_onTap && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            _onTap();
    }

private:
    std::function<void()> _onTap;
};

// The timer icon in the primary colour, on a small tinted square while a timer runs.
class TimerMark final : public QWidget {
public:
    TimerMark(bool onSquare, QWidget *parent) : QWidget(parent), _onSquare(onSquare)
    {
        setFixedSize(kLeadingSquare, kLeadingSquare);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (_onSquare) {
            QPainterPath square;
            square.addRoundedRect(QRectF(rect()), 8, 8);
            painter.fillPath(square, tinted(*this, kPillTint));
        }
        // An offset of 4 centres the icon in the square: (28 - 20) / 2.
        painter.drawPixmap(QPointF(4, 4), orvelIconPixmap(OrvelIcon::timer, OrvelTheme::primary(), 20));
    }

private:
    bool _onSquare;
};

// Bold text on a pill tinted with the primary colour.
class PillLabel final : public QLabel {
public:
    explicit PillLabel(QWidget *parent) : QLabel(parent)
    {
        QFont bold = font();
        bold.setWeight(QFont::Bold);
        setFont(bold);
        setAlignment(Qt::AlignCenter);
        // These margins are the room between the text and the edge of the pill, and they count
        // towards the label's size.
        setContentsMargins(8, 2, 8, 2);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        {
            // The inner block ends this painter before QLabel opens its own, as a widget can have
            // only one active painter at a time. The pill has to come first to lie under the text.
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            QPainterPath pill;
            // A radius of half the height makes both ends full half circles, whatever the font
            // size.
            pill.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
            painter.fillPath(pill, tinted(*this, kPillTint));
        }
        QLabel::paintEvent(event);
    }
};

// At most two lines, the second cut with an ellipsis when the text goes on. It always takes
// the height of two lines, so the dock keeps its height when the title changes.
class TwoLineLabel final : public QLabel {
public:
    explicit TwoLineLabel(QWidget *parent) : QLabel(parent)
    {
        // The width hint is ignored, so a long title takes what the row has left instead of
        // pushing the elapsed time and the sidebar's edge outwards.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }

    QStringList shownLines() const
    {
        QStringList lines;
        // Without a width there is nothing to break the text against, as before the first layout;
        // no lines means that nothing is painted.
        if (width() <= 0 || text().isEmpty())
            return lines;
        QTextLayout layout(text(), font());
        layout.beginLayout();
        QTextLine first = layout.createLine();
        first.setLineWidth(width());
        lines << text().mid(first.textStart(), first.textLength()).trimmed();
        QTextLine second = layout.createLine();
        // Invalid when the first line took the whole text, which then stays the only line.
        if (second.isValid()) {
            second.setLineWidth(width());
            // Gets all the text from the second line's start, not only the part that fits there.
            // Otherwise elidedText would see a text that fits and add no ellipsis.
            lines << fontMetrics().elidedText(text().mid(second.textStart()).trimmed(), Qt::ElideRight, width());
        }
        layout.endLayout();
        return lines;
    }

    // The height does not depend on the text: a line spacing of 17 gives 34 for a short title and
    // a long one alike.
    QSize sizeHint() const override { return {0, 2 * fontMetrics().lineSpacing()}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        const QStringList lines = shownLines();
        const int lineHeight = fontMetrics().lineSpacing();
        // Centres a single line in the space for two: with a height of 34 and lines of 17 it
        // starts at 8, while two lines start at 0.
        const int top = (height() - int(lines.size()) * lineHeight) / 2;
        for (int i = 0; i < lines.size(); ++i)
            painter.drawText(QRect(0, top + i * lineHeight, width(), lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                             lines[i]);
    }
};

QLabel *smallMutedLabel(const QString &text, QWidget *parent)
{
    auto *label = new ElidedLabel(text, parent);
    QFont small = label->font();
    small.setPixelSize(12);
    label->setFont(small);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

} // namespace

TimerDock::TimerDock(const ProviderContainer &container, TimerDockActions actions, QWidget *parent)
    : QWidget(parent), _container(container), _actions(std::move(actions)),
      _state(container.read(focusTimerDisplayProvider))
{
    setObjectName(u"timer-dock"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The state read in the initialiser list covers the time before the first notification; from
    // here on the listener keeps it current.
    _subscription = container.listen(focusTimerDisplayProvider, [this](const FocusTimerState &state) { _show(state); });
}

TimerDock::~TimerDock() = default;

void TimerDock::setForm(bool compact, bool creatorEnabled)
{
    _compact = compact;
    _creatorEnabled = creatorEnabled;
    _formSet = true;
    // Runs the state already held through the new form, so a change of layout does not wait for
    // the timer to report again.
    _show(_state);
}

void TimerDock::_show(const FocusTimerState &state)
{
    _state = state;
    // The state is kept but nothing is built yet: the form also depends on the two flags that
    // setForm brings.
    if (!_formSet)
        return;
    // Compared with the form on screen because most of what a running timer reports, such as its
    // elapsed time, leaves the form as it is.
    const Form form = _currentForm();
    if (form != _form)
        _rebuild(form);
    else
        _refreshTexts();
}

TimerDock::Form TimerDock::_currentForm() const
{
    const bool running = _state.isRunning();
    // With the creator feature off, a running creator timer is hidden but not stopped. It shows
    // again when the feature is switched on, since setForm chooses the form anew.
    if (running && !_creatorEnabled && isCreatorTarget(_state.targetType()))
        return Form::hidden;
    if (_compact)
        return running ? Form::compactRunning : Form::compactIdle;
    return running ? Form::fullRunning : Form::fullIdle;
}

void TimerDock::_rebuild(Form form)
{
    _form = form;
    // Later: the press that stopped the timer may come from a button of the form it replaces.
    discardLater(_content);
    // Stays null for the hidden form, which the visibility test after the switch relies on.
    _content = nullptr;
    switch (form) {
    case Form::hidden:
        break;
    case Form::compactIdle:
    case Form::compactRunning:
        _content = _buildCompact(form == Form::compactRunning);
        break;
    case Form::fullIdle:
    case Form::fullRunning:
        _content = _buildFull(form == Form::fullRunning);
        break;
    }
    // Without content the dock hides itself as well, so that the footer's layout keeps no height
    // for it.
    setVisible(_content != nullptr);
    if (_content) {
        layout()->addWidget(_content);
        _content->show(); // at once, not at the next turn as a layout would
    }
    // The running forms are built with empty labels, so they need their texts before the next
    // timer report.
    _refreshTexts();
}

QWidget *TimerDock::_buildCompact(bool running)
{
    auto *column = new QWidget(this);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    // An action the caller left out is passed on as an empty function rather than as a lambda that
    // does nothing, so the receiver can tell that there is nothing to call.
    const auto history = _actions.openHistory ? std::function<void()>([this] { _openHistory(); }) : nullptr;
    const auto edit = _actions.editRunning ? std::function<void()>([this] { _editRunning(); }) : nullptr;
    // The idle form is this one button; returning here leaves out the labels and the stop button,
    // which only make sense while a timer runs.
    if (!running) {
        layout->addWidget(new TimerDockAction(OrvelIcon::timer, u"Kronometre · görev, rutin veya kategoriden başlatın"_s,
                                              TimerDockAction::Look::tonal, history, kCompactButton, column),
                          0, Qt::AlignHCenter);
        return column;
    }
    // Created without a tool tip, because its text holds the title and the time; _refreshTexts
    // fills it in.
    _compactEdit = new TimerDockAction(OrvelIcon::edit, {}, TimerDockAction::Look::tonal, edit, kCompactButton, column);
    _compactEdit->setObjectName(u"timer-active-edit-compact"_s);
    layout->addWidget(_compactEdit, 0, Qt::AlignHCenter);
    // The narrow sidebar keeps the running time in sight, not only in the button's tool tip.
    _elapsedLabel = new PillLabel(column);
    _elapsedLabel->setObjectName(u"timer-dock-elapsed-compact"_s);
    QFont small = _elapsedLabel->font();
    small.setPixelSize(11);
    _elapsedLabel->setFont(small);
    // Replaces the wider margins set by PillLabel, to spare width in the compact sidebar.
    _elapsedLabel->setContentsMargins(5, 1, 5, 1);
    layout->addWidget(_elapsedLabel, 0, Qt::AlignHCenter);
    auto *stop = new TimerDockAction(OrvelIcon::stop, u"Kronometreyi durdur"_s, TimerDockAction::Look::plain,
                                     [this] { _stop(); }, kCompactButton, column);
    stop->setObjectName(u"timer-stop-compact"_s);
    layout->addWidget(stop, 0, Qt::AlignHCenter);
    return column;
}

QWidget *TimerDock::_buildFull(bool running)
{
    const auto history = _actions.openHistory ? std::function<void()>([this] { _openHistory(); }) : nullptr;
    const auto edit = _actions.editRunning ? std::function<void()>([this] { _editRunning(); }) : nullptr;
    // The same card has two jobs: a tap opens the running timer for editing, or the history when
    // nothing runs.
    auto *card = new DockCard(running ? edit : history, this);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(kCardPadding, kCardPadding, kCardPadding, kCardPadding);
    column->setSpacing(6);
    auto *top = new QHBoxLayout;
    top->setSpacing(kRowGap);
    column->addLayout(top);

    // The idle card has fixed texts and a single button, and is finished before any of the labels
    // that _refreshTexts updates are made.
    if (!running) {
        top->addWidget(new TimerMark(false, card), 0, Qt::AlignVCenter);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(1);
        auto *title = new ElidedLabel(u"Kronometre"_s, card);
        QFont bold = title->font();
        bold.setWeight(QFont::DemiBold);
        title->setFont(bold);
        texts->addWidget(title);
        texts->addWidget(smallMutedLabel(u"Kayıtları aç veya bir öğeden süre başlat"_s, card));
        top->addLayout(texts, 1);
        top->addWidget(new TimerDockAction(OrvelIcon::restore, u"Kronometre kayıtları"_s,
                                           TimerDockAction::Look::plain, history, TimerDockAction::size, card),
                       0, Qt::AlignVCenter);
        return card;
    }

    // The mark and the elapsed time are aligned to the top because the title beside them is always
    // two lines high.
    top->addWidget(new TimerMark(true, card), 0, Qt::AlignTop);
    _titleLabel = new TwoLineLabel(card);
    _titleLabel->setObjectName(u"timer-dock-title"_s);
    QFont bold = _titleLabel->font();
    bold.setWeight(QFont::DemiBold);
    _titleLabel->setFont(bold);
    top->addWidget(_titleLabel, 1, Qt::AlignVCenter);
    _elapsedLabel = new PillLabel(card);
    _elapsedLabel->setObjectName(u"timer-dock-elapsed"_s);
    top->addWidget(_elapsedLabel, 0, Qt::AlignTop);

    auto *second = new QHBoxLayout;
    // Indents the second row by 28 + 8 = 36 px, the width of the mark and the gap after it, so the
    // target label starts under the title.
    second->setContentsMargins(kLeadingSquare + kRowGap, 0, 0, 0);
    second->setSpacing(4);
    column->addLayout(second);
    _targetLabel = smallMutedLabel({}, card);
    _targetLabel->setObjectName(u"timer-dock-target-label"_s);
    second->addWidget(_targetLabel, 1);
    auto *actions = new QWidget(card);
    actions->setObjectName(u"timer-dock-actions"_s);
    auto *row = new QHBoxLayout(actions);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    row->addWidget(new TimerDockAction(OrvelIcon::restore, u"Kronometre kayıtları"_s, TimerDockAction::Look::plain,
                                       history, TimerDockAction::size, actions));
    auto *editAction = new TimerDockAction(OrvelIcon::edit, u"Çalışan kronometreyi düzenle"_s,
                                           TimerDockAction::Look::plain, edit, TimerDockAction::size, actions);
    editAction->setObjectName(u"timer-active-edit"_s);
    row->addWidget(editAction);
    auto *stop = new TimerDockAction(OrvelIcon::stop, u"Kronometreyi durdur"_s, TimerDockAction::Look::emphasised,
                                     [this] { _stop(); }, TimerDockAction::size, actions);
    stop->setObjectName(u"timer-stop"_s);
    row->addWidget(stop);
    second->addWidget(actions, 0, Qt::AlignVCenter);
    return card;
}

void TimerDock::_refreshTexts()
{
    // The idle forms show fixed texts, and an idle state has no title or time to fill in.
    if (!_state.isRunning())
        return;
    const QString title = _title();
    const QString elapsed = _elapsedText();
    // The running forms differ in their parts: the compact one makes no title or target label, the
    // full one no compact edit button. Hence a check before each use.
    if (_titleLabel) {
        _titleLabel->setText(title);
        _titleLabel->setToolTip(title);
    }
    if (_elapsedLabel)
        _elapsedLabel->setText(elapsed);
    if (_targetLabel)
        _targetLabel->setText(_state.targetLabel());
    // The compact form shows no title, so the tool tip carries it together with the time, and
    // names the button's action on a second line.
    if (_compactEdit)
        _compactEdit->setToolTip(title + u" · "_s + elapsed + u"\nDüzenle"_s);
}

QString TimerDock::_title() const
{
    const std::optional<QString> &title = _state.targetTitle();
    // An empty title counts as a missing one: both fall back to the target's label, so the dock
    // does not show a blank line.
    return title && !title->isEmpty() ? *title : _state.targetLabel();
}

QString TimerDock::_elapsedText() const { return formatTimerDuration(_state.elapsed()); }

void TimerDock::_openHistory()
{
    if (_actions.openHistory)
        _actions.openHistory(this);
}

void TimerDock::_editRunning()
{
    if (_actions.editRunning)
        _actions.editRunning(this);
}

// Only the running forms have a stop button, so the state at the press has a target.
void TimerDock::_stop()
{
    // A copy, not a reference: stopping can bring a new state through the listener, which
    // overwrites _state before the message is put together. The message has to describe the timer
    // that was running at the press.
    const FocusTimerState atPress = _state;
    const auto result = _container.read(focusTimerCommandsProvider)->stop();
    // Only a failure is reported here. After a success the listener brings the new state, and
    // _show then switches to the idle form.
    if (const std::optional<QString> failure = commandFailureMessage(result)) {
        const QString prefix = timerToggleFailurePrefix(atPress, *atPress.targetType(), *atPress.targetId());
        SnackBarOverlay::of(this).showMessage(prefix + *failure, kFailureDuration);
    }
}

} // namespace orvel
