/*
 * Wraps a child widget and opens the first-run tour over it when the tour is pending and the
 * consent question is settled. Changes of either lead to _evaluate, which queues _show for the
 * next turn of the event loop.
 */
#include "features/onboarding/app_tour_host.h"

#include "providers/container/provider_container.h"
#include "providers/shell/preference_providers.h"
#include "core/platform/network_switch.h"
#include "features/shared/onboarding/app_tour_dialog.h"

#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace orvel {

AppTourHost::AppTourHost(const ProviderContainer &container, QWidget *child, QWidget *parent)
    : QWidget(parent), _container(container), _consent(container, [this] { _evaluate(); })
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    _tour = container.listen(appTourControllerProvider, [this](AppTourState) { _evaluate(); });
    _evaluate();
}

void AppTourHost::_evaluate()
{
    // _scheduled is not reset, so a later change of state, even while the tour is open, cannot
    // open a second one.
    if (_scheduled || _container.read(appTourControllerProvider) != AppTourState::pending || !_consent.isSettled())
        return;
    _scheduled = true;
    QTimer::singleShot(0, this, [this] { _show(); });
}

void AppTourHost::_show()
{
    // Sync is on exactly when the network is; there is nothing else to switch it off yet.
    showOrvelAppTour(this, !isNetworkDisabled(), [host = QPointer(this)] {
        if (host)
            host->_container.controller(appTourControllerProvider)->markCompleted();
    });
}

} // namespace orvel
