#pragma once

#include "domain/models/creator/creator_content_idea.h"
#include "domain/models/creator/creator_task_progress.h"
#include "domain/models/focus/focus_timer_state.h"
#include "providers/container/provider_subscription.h"
#include "ui/widgets/orvel_icons.h"

#include <QLabel>
#include <QWidget>
#include <functional>
#include <optional>

class QProgressBar;
class QVBoxLayout;

namespace orvel {

class OvertimeWarning;
class ProviderContainer;

// The seconds the running timer adds to the idea: its whole elapsed seconds while it runs on
// the idea or on one of its items, else none.
std::optional<qint64> creatorIdeaLiveSeconds(const FocusTimerState &timer, std::optional<qint64> ideaId);
// "hh:mm:ss" with at least two digits each; the hours never wrap at 24.
QString formatCreatorElapsed(qint64 seconds);

// The progress header's figures: the overtime badge from 30 on, the idea's date, the share of
// done items as a bar with its percentage, and the done count with the tracked time, which
// grows every second while the timer runs on the idea.
class CreatorIdeaLiveProgress : public QWidget {
public:
    struct Inputs {
        CreatorContentIdea idea;
        qint64 baseSeconds = 0;
        qint64 priority = 3;
        CreatorTaskProgress progress{};
    };

    CreatorIdeaLiveProgress(const ProviderContainer &container, Inputs inputs, QWidget *parent = nullptr);

    void setInputs(Inputs inputs);

private:
    void _render();

    Inputs _inputs;
    qint64 _liveSeconds = 0;
    std::optional<int> _badgeScore;
    ProviderSubscription _timer;
    QVBoxLayout *_column;
    OvertimeWarning *_warning = nullptr;
    QLabel *_date;
    QProgressBar *_bar;
    QLabel *_percent;
    QLabel *_line;
};

// The running timer's time on the idea in the application bar ("creator-live-elapsed"); hidden
// while the timer runs elsewhere or not at all.
class CreatorIdeaElapsed : public QLabel {
public:
    CreatorIdeaElapsed(const ProviderContainer &container, std::optional<qint64> ideaId, QWidget *parent = nullptr);

private:
    void _show(const FocusTimerState &timer);

    std::optional<qint64> _ideaId;
    ProviderSubscription _timer;
};

// Starts the timer on the idea, or stops it when it runs on the idea itself (a timer on one of
// its items leaves the button offering to start).
class CreatorIdeaTimerButton : public OrvelIconButton {
public:
    CreatorIdeaTimerButton(const ProviderContainer &container, std::function<CreatorContentIdea()> idea,
                           std::function<void(const QString &)> failed, QWidget *parent = nullptr);

private:
    void _show(const FocusTimerState &timer);

    std::function<CreatorContentIdea()> _idea;
    std::optional<bool> _running;
    ProviderSubscription _timer;
};

} // namespace orvel
