#include "features/routines/card/routine_completion_progress.h"

#include "ui/theme/orvel_theme.h"
#include "ui/widgets/orvel_icons.h"
#include "features/routines/routine_labels.h"
#include "features/shared/document/text_styles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <cmath>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kProgressSteps = 1000;

} // namespace

RoutineCompletionProgress::RoutineCompletionProgress(RoutineProgressSize size, QWidget *parent)
    : QWidget(parent), _size(size), _label(new QLabel), _check(new QLabel), _bar(new QProgressBar)
{
    setObjectName(u"routine-progress"_s);
    _label->setObjectName(u"routine-progress-label"_s);
    _check->setObjectName(u"routine-progress-done"_s);
    _check->setPixmap(orvelIconPixmap(OrvelIcon::taskAlt, OrvelTheme::primary(), 16));
    _check->hide();
    _bar->setObjectName(u"routine-progress-bar"_s);
    _bar->setTextVisible(false);
    _bar->setRange(0, kProgressSteps);
    _bar->setFixedHeight(size == RoutineProgressSize::regular ? 6 : 4);
    auto *line = new QHBoxLayout;
    line->setSpacing(6);
    line->addWidget(_label, 1);
    line->addWidget(_check);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addLayout(line);
    column->addWidget(_bar);
}

void RoutineCompletionProgress::setProgress(const Routine &routine, const Instant &day, qint64 completions,
                                            qint64 seconds)
{
    const double ratio = routine.completionRatioFor(day, seconds, completions);
    _done = ratio >= 1;
    _label->setText(routineCompletionProgressLabel(routine, day, seconds, completions));
    QFont font = _size == RoutineProgressSize::dense     ? smallLabelFont(_label->font())
                 : _size == RoutineProgressSize::compact ? smallBodyFont(_label->font())
                                                         : smallTitleFont(_label->font());
    if (_done)
        font.setWeight(QFont::Bold);
    _label->setFont(font);
    // The accent as text (the palette's link colour), which reads on either theme and follows a
    // switch of it.
    _label->setForegroundRole(_done ? QPalette::Link : QPalette::PlaceholderText);
    _check->setVisible(_done);
    // A progress bar paints itself at once on a new value, which flushed the whole window's dirty
    // area in the middle of a card's redraw; with updates held, it is drawn with the card's next frame.
    _bar->setUpdatesEnabled(false);
    _bar->setValue(int(std::lround(ratio * kProgressSteps)));
    _bar->setUpdatesEnabled(true);
}

} // namespace orvel
