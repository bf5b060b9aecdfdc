/*
 * Records the event first, then turns the event loop while the consent is loading, because the
 * answer that ends the loading is delivered there.
 */
#include "mobile/channel/widget_telemetry.h"

#include "providers/telemetry/telemetry_providers.h"
#include "providers/container/provider_container.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

namespace orvel {

void recordWidgetEvent(const ProviderContainer &container, const QString &event)
{
    const auto controller = container.controller(telemetryControllerProvider);
    controller->record(event);
    // In milliseconds; once it has expired the loop ends even if the consent is still unknown.
    const QDeadlineTimer deadline(5000);
    while (controller->state() == TelemetryConsentState::loading && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

} // namespace orvel
