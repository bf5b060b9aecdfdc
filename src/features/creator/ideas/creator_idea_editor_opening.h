#pragma once

#include "domain/models/creator/creator_content_idea.h"
#include "domain/models/creator/creator_device.h"

#include <functional>
#include <optional>

class QWidget;

namespace orvel {

class ProviderContainer;

// A new idea as the page adds it: not critical, no text, created now.
CreatorContentIdea newCreatorIdea(const QString &title, CreatorContentStatus status, std::optional<Instant> plannedDate,
                                  std::optional<QString> stageSyncId);

// Opens the idea editor over the window of `context` once the production stages and the
// idea's custom field form are read: for `initial`, saving its metadata against the version it
// opened; else adding a new idea, linked to `device` (and its platforms) when one is given.
// `saved` runs after a stored save; a form that cannot be read opens nothing.
void openCreatorIdeaEditor(QWidget *context, const ProviderContainer &container,
                           const std::optional<CreatorContentIdea> &initial, const std::optional<CreatorDevice> &device,
                           std::function<void()> saved = {});

} // namespace orvel
