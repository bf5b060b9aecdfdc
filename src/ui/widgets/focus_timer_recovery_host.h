#pragma once

#include "providers/container/provider_subscription.h"
#include "domain/models/focus/focus_timer_recovery_state.h"

#include <QString>
#include <QWidget>
#include <chrono>
#include <functional>
#include <optional>

class QLabel;
class QToolButton;

namespace orvel {

class ProviderContainer;

// A protected timer row's elapsed time as hours, minutes and seconds, each at least two
// digits ("01:05:09"; the hours may have more).
QString recoveryElapsedText(std::chrono::seconds elapsed);

// Wraps a page and, while a stored timer session could not be restored, lays a banner over its
// bottom right corner that names it and opens the recovery dialog. Watches only the timer's
// recovery state.
class FocusTimerRecoveryHost : public QWidget {
public:
    FocusTimerRecoveryHost(const ProviderContainer &container, QWidget *page, std::function<void()> openRecovery,
                           QWidget *parent = nullptr);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void _show(const std::optional<FocusTimerRecoveryState> &recovery);
    void _place();

    QWidget *_page;
    QWidget *_card;
    QLabel *_title;
    QLabel *_detail;
    QToolButton *_open;
    std::function<void()> _openRecovery;
    std::optional<FocusTimerRecoveryState> _recovery;
    ProviderSubscription _subscription;
};

} // namespace orvel
