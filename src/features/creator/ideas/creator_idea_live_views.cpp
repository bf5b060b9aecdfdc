/*
 * Shows the running focus timer's time on an idea in three widgets: progress figures, an elapsed
 * time label and a start or stop button. Each draws its first state from focusTimerDisplayProvider
 * and listens to it for later ones. The figures and the label share creatorIdeaLiveSeconds, while
 * the button compares the timer's target itself, because a timer on an item must not count there.
 * All three skip or hide what does not concern their idea.
 */
#include "features/creator/ideas/creator_idea_live_views.h"

#include "domain/services/overtime_penalty.h"
#include "features/shared/texts/budget_date_text.h"
#include "features/shared/texts/creator_task_seconds_text.h"
#include "features/shared/planner/overtime_warning.h"
#include "features/shared/document/text_styles.h"
#include "providers/container/provider_container.h"
#include "providers/focus/focus_timer_providers.h"
#include "services/focus_timer/focus_timer_commands.h"
#include "ui/theme/orvel_theme.h"
#include "ui/widgets/thin_progress_bar.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <cmath>

using namespace Qt::StringLiterals;

namespace orvel {

std::optional<qint64> creatorIdeaLiveSeconds(const FocusTimerState &timer, std::optional<qint64> ideaId)
{
    // The id is tested first because two empty optionals compare equal: an idea without an id
    // would otherwise match a timer that runs on no idea.
    if (!ideaId || !timer.isRunning() || timer.creatorIdeaId() != ideaId)
        return std::nullopt;
    return timer.elapsedSeconds();
}

QString formatCreatorElapsed(qint64 seconds)
{
    // Negative input shows as zero. 3725 seconds give 01:02:05, and 90061 give 25:01:01.
    const qint64 shown = std::max<qint64>(0, seconds);
    return u"%1:%2:%3"_s.arg(shown / 3600, 2, 10, QChar(u'0'))
        .arg(shown / 60 % 60, 2, 10, QChar(u'0'))
        .arg(shown % 60, 2, 10, QChar(u'0'));
}

CreatorIdeaLiveProgress::CreatorIdeaLiveProgress(const ProviderContainer &container, Inputs inputs, QWidget *parent)
    : QWidget(parent), _inputs(std::move(inputs))
{
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(6);
    _date = new QLabel(this);
    _date->setObjectName(u"creator-idea-planned-date"_s);
    _column->addWidget(_date);
    auto *barRow = new QHBoxLayout;
    _bar = new ThinProgressBar(this);
    _bar->setObjectName(u"creator-idea-progress-bar"_s);
    _bar->setFixedHeight(8);
    // A thousand steps let the bar move by tenths of a percent, finer than the label's whole
    // percent.
    _bar->setRange(0, 1000);
    barRow->addWidget(_bar, 1);
    _percent = new QLabel(this);
    _percent->setObjectName(u"creator-idea-progress-percent"_s);
    barRow->addWidget(_percent);
    _column->addLayout(barRow);
    _line = new QLabel(this);
    _line->setObjectName(u"creator-idea-progress-line"_s);
    _column->addWidget(_line);
    // Only the whole seconds on this idea rebuild the figures.
    const auto take = [this](const FocusTimerState &timer) {
        // No time on this idea counts as zero, so when the timer stops or moves away the total
        // falls back to the base seconds with one redraw.
        const qint64 live = creatorIdeaLiveSeconds(timer, _inputs.idea.id()).value_or(0);
        if (live == _liveSeconds)
            return;
        _liveSeconds = live;
        _render();
    };
    // The starting seconds are set directly and drawn by the explicit call below. Going through
    // take would draw nothing when they are zero.
    _liveSeconds = creatorIdeaLiveSeconds(container.read(focusTimerDisplayProvider), _inputs.idea.id()).value_or(0);
    _timer = container.listen(focusTimerDisplayProvider, take);
    _render();
}

// The live seconds are kept as last heard, so new inputs are expected to describe the same idea.
void CreatorIdeaLiveProgress::setInputs(Inputs inputs)
{
    _inputs = std::move(inputs);
    _render();
}

void CreatorIdeaLiveProgress::_render()
{
    // The penalty is worked out from stored plus live time, so a running timer can bring up the
    // badge without new inputs.
    const qint64 total = _inputs.baseSeconds + _liveSeconds;
    const int score = OvertimePenalty::forDuration(_inputs.priority, OvertimeScope::contentIdea, total).score();
    const std::optional<int> badge = score >= overtime::kWarningScore ? std::optional(score) : std::nullopt;
    // The badge widget is replaced only when its score changes, not on each passing second. Scores
    // under the warning limit all count as none, so moving among them touches nothing.
    if (badge != _badgeScore) {
        delete _warning;
        _warning = nullptr;
        _badgeScore = badge;
        if (badge) {
            _warning = new OvertimeWarning(OvertimeSignal(*badge), false, this);
            _warning->setObjectName(u"creator-idea-overtime"_s);
            // Index 0 puts a badge that appears later back above the date.
            _column->insertWidget(0, _warning, 0, Qt::AlignLeft);
        }
    }
    const std::optional<Instant> &planned = _inputs.idea.plannedDate();
    _date->setVisible(planned.has_value());
    if (planned)
        _date->setText(u"İçerik tarihi: "_s + formatBudgetDate(*planned));
    const double fraction = _inputs.progress.fraction();
    // A fraction of 0.256 sets the bar to 256 and the label to 26%.
    _bar->setValue(int(std::lround(fraction * 1000)));
    _percent->setText(QString::number(std::lround(fraction * 100)) + u"%"_s);
    _line->setText(QString::number(std::lround(_inputs.progress.completed)) + u" / "_s
                   + QString::number(_inputs.progress.todoCount) + u" madde tamamlandı · "_s
                   + formatCreatorTaskSeconds(int(total)));
}

CreatorIdeaElapsed::CreatorIdeaElapsed(const ProviderContainer &container, std::optional<qint64> ideaId, QWidget *parent)
    : QLabel(parent), _ideaId(ideaId)
{
    setObjectName(u"creator-live-elapsed"_s);
    setToolTip(u"Bu içerikte çalışan kronometre"_s);
    setFont(smallTitleFont(font()));
    // Changing a copy of the palette recolours the text and keeps the other colours.
    QPalette colors = palette();
    colors.setColor(QPalette::WindowText, OrvelTheme::primary());
    setPalette(colors);
    _timer = container.listen(focusTimerDisplayProvider, [this](const FocusTimerState &timer) { _show(timer); });
    _show(container.read(focusTimerDisplayProvider));
}

void CreatorIdeaElapsed::_show(const FocusTimerState &timer)
{
    const std::optional<qint64> seconds = creatorIdeaLiveSeconds(timer, _ideaId);
    // While hidden the label keeps its old text, which is replaced when it shows again.
    setVisible(seconds.has_value());
    if (seconds)
        setText(formatCreatorElapsed(*seconds));
}

CreatorIdeaTimerButton::CreatorIdeaTimerButton(const ProviderContainer &container,
                                               std::function<CreatorContentIdea()> idea,
                                               std::function<void(const QString &)> failed, QWidget *parent)
    : OrvelIconButton(OrvelIcon::play, u"Fikir için kronometre başlat"_s, parent), _idea(std::move(idea))
{
    setObjectName(u"creator-idea-timer-button"_s);
    // The idea is asked for at the click, so the command gets its current state. The container is
    // held by pointer and must outlive the button. A click does not change the icon; that follows
    // from the timer state heard below.
    connect(this, &QToolButton::clicked, this, [this, shared = &container, failed = std::move(failed)] {
        const auto result = shared->read(focusTimerCommandsProvider)->toggleCreatorIdea(_idea());
        if (const auto failure = result.failure())
            failed(failure->message);
    });
    _timer = container.listen(focusTimerDisplayProvider, [this](const FocusTimerState &timer) { _show(timer); });
    _show(container.read(focusTimerDisplayProvider));
}

void CreatorIdeaTimerButton::_show(const FocusTimerState &timer)
{
    // The target id must be present before it is compared, or an idea without an id would match a
    // target without one.
    const bool running = timer.targetType() == TimerTargetType::creatorIdea && timer.targetId()
                         && timer.targetId() == _idea().id();
    // _running starts empty, so the first call sets the icon and tooltip either way; later calls
    // act only on a change, not on each timer update.
    if (running == _running)
        return;
    _running = running;
    setIconKind(running ? OrvelIcon::stop : OrvelIcon::play);
    setToolTip(running ? u"Durdur"_s : u"Fikir için kronometre başlat"_s);
}

} // namespace orvel
