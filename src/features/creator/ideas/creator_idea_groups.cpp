/*
 * Arranges ideas into the lists the page shows: one function groups them by their linked record
 * ids, the other splits them by finished and critical. Both work on copies and leave their input
 * as it was.
 */
#include "features/creator/ideas/creator_idea_groups.h"

#include "domain/services/creator_workspace_stats.h"
#include "features/creator/ideas/creator_idea_texts.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {

std::vector<IdeaDeviceGroup> groupIdeasByDevice(const std::vector<CreatorContentIdea> &ideas,
                                                const std::map<qint64, std::set<qint64>> &deviceIdsByIdea,
                                                const std::vector<CreatorDevice> &devices)
{
    std::map<qint64, QString> names;
    for (const CreatorDevice &device : devices)
        if (device.id())
            names.emplace(*device.id(), device.name());
    std::vector<IdeaDeviceGroup> groups;
    for (const CreatorContentIdea &idea : ideas) {
        // One shared empty set lets the reference below stand for ideas without links too, with no
        // set copied.
        static const std::set<qint64> kNone;
        const auto linked = idea.id() ? deviceIdsByIdea.find(*idea.id()) : deviceIdsByIdea.end();
        const std::set<qint64> &ids = linked == deviceIdsByIdea.end() ? kNone : linked->second;
        QStringList parts;
        QStringList deviceNames;
        for (const qint64 id : ids) { // a set is ascending already
            parts << QString::number(id);
            // A record that is not among the devices still counts in the key but adds no name: ids
            // 3 and 7 with only 7 known give the key "3,7" and one name.
            if (const auto name = names.find(id); name != names.end())
                deviceNames << name->second;
        }
        const QString key = parts.isEmpty() ? u"none"_s : parts.join(u',');
        // A linear search over the vector keeps groups in order of first appearance. Ideas linked
        // to {2,5}, nothing and {2,5} give "2,5" with two ideas, then "none" with one.
        auto group = std::ranges::find(groups, key, &IdeaDeviceGroup::key);
        if (group == groups.end()) {
            groups.push_back({.key = key, .ideas = {}, .deviceNames = deviceNames});
            // push_back may move the storage, so the iterator is taken again.
            group = std::prev(groups.end());
        }
        group->ideas.push_back(idea);
    }
    return groups;
}

CreatorIdeaSections partitionCreatorIdeas(const std::vector<CreatorContentIdea> &ideas)
{
    CreatorIdeaSections sections;
    std::vector<CreatorContentIdea> critical;
    for (const CreatorContentIdea &idea : ideas) {
        if (isCreatorIdeaFinished(idea)) {
            sections.finished.push_back(idea);
            continue;
        }
        // An unfinished idea is stored twice, here and in critical or regular. A finished critical
        // idea lands only in finished.
        sections.active.push_back(idea);
        (idea.isCritical() ? critical : sections.regular).push_back(idea);
    }
    sections.critical = orderCriticalCreatorIdeas(std::move(critical));
    return sections;
}

} // namespace orvel
