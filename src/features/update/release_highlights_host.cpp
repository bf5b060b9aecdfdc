/*
 * Wraps a single child and opens the highlights dialog over it at most once. Changes in the
 * highlights, the tour and the consent gate all lead to _evaluate, which tests every condition
 * afresh, so the order in which they arrive does not matter. When all hold, it queues _show, whose
 * closing callback marks the version seen.
 */
#include "features/update/release_highlights_host.h"

#include "providers/container/provider_container.h"
#include "providers/shell/preference_providers.h"
#include "features/update/release_highlights_dialog.h"

#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace orvel {

ReleaseHighlightsHost::ReleaseHighlightsHost(const ProviderContainer &container, QWidget *child, QWidget *parent)
    : QWidget(parent), _container(container), _consent(container, [this] { _evaluate(); })
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    _highlights = container.listen(releaseHighlightsControllerProvider, [this](ReleaseHighlightsState) { _evaluate(); });
    _tour = container.listen(appTourControllerProvider, [this](AppTourState) { _evaluate(); });
    _evaluate();
}

void ReleaseHighlightsHost::_evaluate()
{
    if (_scheduled || !releaseHighlightsAutoShowEnabled()
        || _container.read(releaseHighlightsControllerProvider) != ReleaseHighlightsState::pending
        || _container.read(appTourControllerProvider) != AppTourState::completed || !_consent.isSettled())
        return;
    // Never cleared, so later changes cannot queue a second dialog.
    _scheduled = true;
    QTimer::singleShot(0, this, [this] { _show(); });
}

void ReleaseHighlightsHost::_show()
{
    // If the host is destroyed while the dialog is open, nothing is marked seen.
    showReleaseHighlights(this, [host = QPointer(this)] {
        if (host)
            host->_container.controller(releaseHighlightsControllerProvider)->markSeen();
    });
}

} // namespace orvel
