#pragma once

#include "domain/models/creator/creator_content_idea.h"
#include "domain/models/creator/creator_device.h"

#include <QString>
#include <QStringList>
#include <map>
#include <set>
#include <vector>

namespace orvel {

// The ideas linked to exactly one set of inventory records. The key is the ascending record
// ids joined by "," ("none" for ideas without records); the names are those of the records
// the workspace holds, in id order.
struct IdeaDeviceGroup {
    QString key;
    std::vector<CreatorContentIdea> ideas;
    QStringList deviceNames;
};

// The ideas of one section grouped by their record sets, groups in the order of their first
// ideas and each group's ideas in the given order.
std::vector<IdeaDeviceGroup> groupIdeasByDevice(const std::vector<CreatorContentIdea> &ideas,
                                                const std::map<qint64, std::set<qint64>> &deviceIdsByIdea,
                                                const std::vector<CreatorDevice> &devices);

// The page's split of the loaded ideas (newest first): finished ones, critical active ones
// (by planned date, undated last, then creation and id) and the other active ones.
struct CreatorIdeaSections {
    std::vector<CreatorContentIdea> active;
    std::vector<CreatorContentIdea> finished;
    std::vector<CreatorContentIdea> critical;
    std::vector<CreatorContentIdea> regular;
};
CreatorIdeaSections partitionCreatorIdeas(const std::vector<CreatorContentIdea> &ideas);

} // namespace orvel
