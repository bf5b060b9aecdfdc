#pragma once

#include "providers/container/provider_subscription.h"
#include "domain/models/focus/focus_timer_state.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;

namespace orvel {

class ProviderContainer;
class TimerDockAction;

// What the timer dock opens, given the dock as the place it was asked from. A missing one
// leaves the buttons that need it disabled.
struct TimerDockActions {
    std::function<void(QWidget *context)> openHistory;
    std::function<void(QWidget *context)> editRunning;
};

// The running timer at the foot of the sidebar, in its compact form (icon buttons) or its full
// form (a card tinted with the primary colour): the target's title or kind, the elapsed time,
// and the buttons that open the timer history, edit the running timer and stop it. It follows
// every published tick of the timer's display state and redraws only itself. While the creator
// feature is off a running creator timer is not shown at all. A stop that fails is explained
// in the window's snack bar. The container must outlive the dock.
class TimerDock : public QWidget {
public:
    TimerDock(const ProviderContainer &container, TimerDockActions actions, QWidget *parent = nullptr);
    ~TimerDock() override;

    // Shows nothing until it is told its form; set it once the dock has its place in a window.
    void setForm(bool compact, bool creatorEnabled);

private:
    enum class Form { hidden, compactIdle, compactRunning, fullIdle, fullRunning };

    void _show(const FocusTimerState &state);
    Form _currentForm() const;
    void _rebuild(Form form);
    void _refreshTexts();
    QWidget *_buildCompact(bool running);
    QWidget *_buildFull(bool running);
    QString _title() const;
    QString _elapsedText() const;
    void _openHistory();
    void _editRunning();
    void _stop();

    const ProviderContainer &_container;
    TimerDockActions _actions;
    bool _compact = false;
    bool _creatorEnabled = false;
    bool _formSet = false;
    FocusTimerState _state;
    std::optional<Form> _form; // none until first built
    QWidget *_content = nullptr;
    QPointer<QLabel> _titleLabel;
    QPointer<QLabel> _elapsedLabel;
    QPointer<QLabel> _targetLabel;
    QPointer<TimerDockAction> _compactEdit;
    ProviderSubscription _subscription;
};

} // namespace orvel
