/*
 * Works out how far a routine has come on a given day and draws it as a small label with a bar.
 * todayRoutineProgress does the arithmetic without touching widgets, and TodayRoutineProgress
 * copies its result into child widgets once, so changed figures need a new widget.
 */
#include "features/today/today_routine_progress.h"

#include "features/shared/texts/routine_duration_text.h"
#include "features/shared/document/text_styles.h"
#include "features/today/today_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// QProgressBar counts in whole numbers, so the ratio is scaled to this many steps: 2 of 3 becomes
// 667.
constexpr int kTodayProgressSteps = 1000;

} // namespace

TodayRoutineProgressFacts todayRoutineProgress(const Routine &routine, const Instant &date, qint64 completions,
                                               qint64 seconds)
{
    const RoutineCompletionTargetSnapshot target = routine.completionTargetFor(date);
    // A goal of at least 1 keeps the division below defined, and keeps a target of zero from
    // counting as complete with nothing done.
    const qint64 goal = std::max<qint64>(1, target.target());
    const bool repetitions = target.mode() == RoutineCompletionMode::repetitions;
    // The target's mode picks which of the two figures counts; the other is ignored. A negative
    // figure is treated as zero.
    const qint64 done = std::max<qint64>(0, repetitions ? completions : seconds);
    // The ratio is capped but the label is not: 5 repetitions towards 3 read 5/3 over a full bar,
    // and `complete` holds from the third on.
    return {
        .label = repetitions ? u"%1/%2 tekrar"_s.arg(done).arg(goal)
                             : formatRoutineDuration(done) + u" / "_s + formatRoutineDuration(goal),
        .ratio = std::clamp(double(done) / double(goal), 0.0, 1.0),
        .complete = done >= goal,
    };
}

TodayRoutineProgress::TodayRoutineProgress(const TodayRoutineProgressFacts &facts, QWidget *parent) : QWidget(parent)
{
    setObjectName(u"today-routine-progress"_s);
    auto *label = new QLabel(facts.label);
    label->setObjectName(u"today-routine-progress-label"_s);
    label->setFont(smallBodyFont(label->font()));
    label->setForegroundRole(QPalette::PlaceholderText);
    auto *bar = new QProgressBar;
    bar->setObjectName(u"today-routine-progress-bar"_s);
    bar->setTextVisible(false);
    bar->setFixedHeight(4);
    bar->setRange(0, kTodayProgressSteps);
    bar->setValue(int(std::lround(facts.ratio * kTodayProgressSteps)));
    auto *line = new QHBoxLayout;
    line->setSpacing(6);
    line->addWidget(label);
    if (facts.complete) {
        auto *check = new TodayIconLabel(OrvelIcon::check, TodayTone::accent, 14);
        check->setObjectName(u"today-routine-progress-done"_s);
        line->addWidget(check);
    }
    // The stretch takes the spare width, so the label and the check mark stay together at the
    // leading edge.
    line->addStretch(1);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addLayout(line);
    column->addWidget(bar);
}

} // namespace orvel
