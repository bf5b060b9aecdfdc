#pragma once

#include "domain/models/creator/creator_stats.h"
#include "domain/models/creator/creator_workspace.h"
#include "features/creator/creation/content_creation_layout.h"
#include "features/creator/ideas/creator_idea_groups.h"
#include "features/creator/ideas/creator_idea_tile_list.h"

#include <QString>
#include <map>
#include <optional>

class QWidget;

namespace orvel {

class ContentCreationActions;

// What the sections of one build of the content creation page are made from.
struct ContentCreationListContext {
    CreatorWidthClass width;
    const CreatorWorkspace &workspace; // with the running timer laid over it
    const std::map<qint64, CreatorIdeaStats> &ideaStats;
    const std::map<qint64, CreatorPlatformStats> &platformStats;
    std::optional<qint64> highlightIdeaId;
    std::optional<qint64> runningIdeaId;
    std::optional<qint64> runningPlatformId;
    ContentCreationActions &actions;
    std::map<qint64, bool> &expandedDevices; // kept by the page across builds
};

// The tile actions of the page; `finishOrReopen` is the tile's finish button.
CreatorIdeaTileActions contentCreationTileActions(ContentCreationActions &actions,
                                                  std::function<void(const CreatorContentIdea &)> finishOrReopen);

// The tiles of ideas with their statistics; an idea the statistics lack is left out.
std::vector<CreatorIdeaTile> contentCreationTiles(const std::vector<CreatorContentIdea> &ideas,
                                                  const std::map<qint64, CreatorIdeaStats> &stats,
                                                  std::optional<qint64> highlightIdeaId);

// The platform cards (two per row when wide) or the empty card.
QWidget *buildContentCreationPlatforms(const ContentCreationListContext &context);
// The inventory record cards in rows of 1, 2 or 4, or the empty card.
QWidget *buildContentCreationDevices(const ContentCreationListContext &context);
// The idea group cards of one section ("critical" or "regular"), in two lanes when wide.
QWidget *buildContentCreationIdeaGroups(const ContentCreationListContext &context, const QString &section,
                                        const std::vector<IdeaDeviceGroup> &groups);

} // namespace orvel
