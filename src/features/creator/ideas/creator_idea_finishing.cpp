/*
 * Stops a timer running on the idea and answers with the message to show if that fails, so an
 * empty answer is the caller's leave to finish.
 */
#include "features/creator/ideas/creator_idea_finishing.h"

#include "providers/container/provider_container.h"
#include "providers/focus/focus_timer_providers.h"
#include "services/focus_timer/focus_timer_commands.h"

using namespace Qt::StringLiterals;

namespace orvel {

std::optional<QString> stopCreatorIdeaTimerBeforeFinishing(const ProviderContainer &container, qint64 ideaId)
{
    const auto runsOnIdea = [&] { return container.controller(focusTimerProvider)->currentState().creatorIdeaId() == ideaId; };
    if (!runsOnIdea())
        return std::nullopt;
    const QString refused = u"Kronometre durdurulamadığı için içerik fikri tamamlanmadı"_s;
    if (const auto failure = container.read(focusTimerCommandsProvider)->stop().failure())
        return refused + u": "_s + failure->message;
    // A stop without a reported failure is not taken as proof; the state is read again.
    if (runsOnIdea())
        return refused + u"."_s;
    return std::nullopt;
}

} // namespace orvel
