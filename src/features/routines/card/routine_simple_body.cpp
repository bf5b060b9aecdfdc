/*
 * Shows today's state of a routine on a tinted panel: a row with the repetition count, its buttons
 * and the timer button, over a compact progress line. The buttons only call the actions they were
 * given. Nothing on the panel changes until the owner calls setDay with the new figures, which
 * refreshes every part that depends on them.
 */
#include "features/routines/card/routine_simple_body.h"

#include "ui/theme/orvel_theme.h"
#include "ui/widgets/orvel_icons.h"
#include "features/routines/card/routine_completion_progress.h"
#include "features/shared/document/text_styles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {

// The child widgets are created without a parent and get this one when the layouts below take
// them.
RoutineSimpleBody::RoutineSimpleBody(Actions actions, QWidget *parent)
    : QFrame(parent), _actions(std::move(actions)),
      _remove(new OrvelIconButton(OrvelIcon::remove, u"Bir tekrar çıkar"_s)), _count(new QLabel),
      _add(new OrvelIconButton(OrvelIcon::add, u"Bir tekrar ekle"_s)),
      _timer(new OrvelIconButton(OrvelIcon::timer, u"Süre başlat"_s)),
      _progress(new RoutineCompletionProgress(RoutineProgressSize::compact))
{
    setObjectName(u"routine-simple-body"_s);
    _remove->setObjectName(u"routine-simple-remove"_s);
    _count->setObjectName(u"routine-simple-count"_s);
    _add->setObjectName(u"routine-simple-add"_s);
    _timer->setObjectName(u"routine-simple-timer"_s);
    // This action may be left empty. The other two are called without a check and must be set.
    connect(_remove, &QToolButton::clicked, this, [this] {
        if (_actions.removeRepetition)
            _actions.removeRepetition();
    });
    connect(_add, &QToolButton::clicked, this, [this] { _actions.addRepetition(); });
    connect(_timer, &QToolButton::clicked, this, [this] { _actions.toggleTimer(); });

    auto *todayIcon = new QLabel;
    todayIcon->setPixmap(orvelIconPixmap(OrvelIcon::today, OrvelTheme::primary(), 18));
    auto *today = new QLabel(u"Bugün"_s);
    today->setObjectName(u"routine-simple-day"_s);
    today->setFont(smallTitleFont(today->font()));
    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    row->addWidget(todayIcon);
    row->addWidget(today, 1);
    row->addWidget(_remove);
    row->addWidget(_count);
    row->addWidget(_add);
    row->addWidget(_timer);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 10);
    column->setSpacing(6);
    column->addLayout(row);
    column->addWidget(_progress);
}

void RoutineSimpleBody::setDay(const Routine &routine, const Instant &today, qint64 completions, qint64 seconds,
                               bool running, bool dense)
{
    // The mode is asked for today's target. Outside the repetitions mode the count and its two
    // buttons are hidden, and only the timer button stays in the row.
    const bool repetitions = routine.completionTargetFor(today).mode() == RoutineCompletionMode::repetitions;
    _remove->setVisible(repetitions);
    _count->setVisible(repetitions);
    _add->setVisible(repetitions);
    // Disabled at 0, so a click can't ask to go below none.
    _remove->setEnabled(completions != 0);
    _count->setText(QString::number(completions));
    _count->setFont(dense ? smallLabelFont(_count->font()) : smallTitleFont(_count->font()));
    const int button = dense ? 26 : 32;
    for (OrvelIconButton *each : {_remove, _add, _timer})
        each->setFixedSize(button, button);
    // One button both starts and stops, so the icon and tooltip must change together with the
    // running state.
    _timer->setIconKind(running ? OrvelIcon::stop : OrvelIcon::timer);
    _timer->setToolTip(running ? u"Durdur"_s : u"Süre başlat"_s);
    _progress->setProgress(routine, today, completions, seconds);
}

// Replaces the frame's own painting, so a frame shape set on this widget would not be drawn. The
// children paint themselves on top of the tint.
void RoutineSimpleBody::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor tint = OrvelTheme::primary();
    tint.setAlphaF(0.07);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint);
    painter.drawRoundedRect(QRectF(rect()), 10, 10);
}

} // namespace orvel
