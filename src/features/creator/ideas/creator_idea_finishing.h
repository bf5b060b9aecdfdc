#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

namespace orvel {

class ProviderContainer;

// Stops the timer when it runs on the idea or on one of its items, so that the time spent so
// far is stored before the idea is marked done. Answers why the idea must stay open: the
// timer could not be stopped, or still runs on it; none when nothing runs on the idea.
std::optional<QString> stopCreatorIdeaTimerBeforeFinishing(const ProviderContainer &container, qint64 ideaId);

} // namespace orvel
