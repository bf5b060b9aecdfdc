/*
 * Builds the widget trees for the platform cards, the inventory record cards and the grouped idea
 * cards from one list context. The platform and record builders collect their cards and hand them
 * to a shared row maker, while the idea builder fills one column or two weighted lanes. The cards'
 * callbacks hold references to the context's actions, workspace and map of open records, not to
 * the context itself, so those objects must outlive the widgets while the context may go after the
 * build. The returned widgets have no parent, so the caller has to place or delete them.
 */
#include "features/creator/creation/content_creation_sections.h"

#include "ui/widgets/stable_lanes.h"
#include "features/creator/creation/content_creation_actions.h"
#include "features/creator/inventory/creator_device_card.h"
#include "features/creator/creator_empty_card.h"
#include "features/creator/ideas/creator_idea_group_card.h"
#include "features/creator/ideas/creator_idea_texts.h"
#include "features/creator/creation/creator_platform_card.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <numeric>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Used between cards in a row and between rows or stacked cards, except for the tighter rows of
// compact record cards.
constexpr int kCreatorCardGap = 10;

// The layout is installed on the box by its constructor, so callers append through `layout()`. It
// is a QVBoxLayout in each case, which the lanes below rely on when they cast it.
QWidget *creatorSectionColumn(const QString &key, int spacing)
{
    auto *box = new QWidget;
    box->setObjectName(key);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return box;
}

// Cards in rows of `perRow` equal widths, the missing places of the last row left empty; each
// row is named `rowKey` and its number.
QWidget *cardRows(const QString &key, const QString &rowKey, std::vector<QWidget *> cards, int perRow, int rowSpacing)
{
    QWidget *rows = creatorSectionColumn(key, rowSpacing);
    // `perRow` must be at least 1, as a step of 0 would never end the loop. Five cards in rows of
    // 2 start at 0, 2 and 4 and give rows numbered 0, 1 and 2; no cards give an empty column.
    for (std::size_t start = 0; start < cards.size(); start += std::size_t(perRow)) {
        auto *row = new QWidget;
        row->setObjectName(rowKey + QString::number(start / std::size_t(perRow)));
        auto *grid = new QHBoxLayout(row);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(kCreatorCardGap);
        for (int slot = 0; slot < perRow; ++slot) {
            const std::size_t index = start + std::size_t(slot);
            // The filler has the same stretch factor as a card, so a lone last card keeps its
            // share of the row instead of spreading over it. Top alignment lets neighbours keep
            // their own heights.
            if (index < cards.size())
                grid->addWidget(cards[index], 1, Qt::AlignTop);
            else
                grid->addStretch(1);
        }
        rows->layout()->addWidget(row);
    }
    return rows;
}

// Resolves an owner's linked ids to the loaded items, in ascending id order because the ids come
// from a set. Links to items that are not loaded are dropped: with links 7 → {3, 9} and loaded
// items 9 and 4, owner 7 gets just item 9. An item without an id matches nothing.
template <class T>
std::vector<T> linkedOf(const std::map<qint64, std::set<qint64>> &links, qint64 ownerId, const std::vector<T> &loaded)
{
    std::vector<T> found;
    const auto linked = links.find(ownerId);
    if (linked == links.end())
        return found;
    for (const qint64 id : linked->second)
        for (const T &item : loaded)
            if (item.id() == id)
                found.push_back(item);
    return found;
}

} // namespace

// The finish handler is left to the caller because its meaning depends on the list; the idea
// groups below pass one that marks the idea finished. The other handlers refer to `actions`, which
// must live as long as the tiles.
CreatorIdeaTileActions contentCreationTileActions(ContentCreationActions &actions,
                                                  std::function<void(const CreatorContentIdea &)> finishOrReopen)
{
    return {
        .open = [&actions](const CreatorContentIdea &idea) { actions.openIdea(idea); },
        .edit = [&actions](const CreatorContentIdea &idea) { actions.editIdea(idea); },
        .remove = [&actions](const CreatorContentIdea &idea) { actions.deleteIdea(idea); },
        .finishOrReopen = std::move(finishOrReopen),
        .toggleCritical = [&actions](const CreatorContentIdea &idea) { actions.toggleIdeaCritical(idea); },
        .toggleTimer = [&actions](const CreatorContentIdea &idea) { actions.toggleIdeaTimer(idea); },
    };
}

std::vector<CreatorIdeaTile> contentCreationTiles(const std::vector<CreatorContentIdea> &ideas,
                                                  const std::map<qint64, CreatorIdeaStats> &stats,
                                                  std::optional<qint64> highlightIdeaId)
{
    std::vector<CreatorIdeaTile> tiles;
    for (const CreatorContentIdea &idea : ideas) {
        // An idea that has no id is treated like one without statistics, so the order of the ideas
        // is kept but the tile count can be lower than the idea count.
        const auto found = idea.id() ? stats.find(*idea.id()) : stats.end();
        if (found != stats.end())
            tiles.push_back({.idea = idea, .stats = found->second, .highlighted = highlightIdeaId && idea.id() == highlightIdeaId});
    }
    return tiles;
}

QWidget *buildContentCreationPlatforms(const ContentCreationListContext &context)
{
    // Taken out as references so that the callbacks below bind to the objects themselves and stay
    // valid once the context is gone.
    ContentCreationActions &actions = context.actions;
    const CreatorWorkspace &workspace = context.workspace;
    if (workspace.platforms().empty())
        return new CreatorEmptyCard({.key = u"creator-platforms-empty"_s,
                                     .icon = OrvelIcon::globe,
                                     .title = u"Henüz platform eklenmedi"_s,
                                     .message = u"YouTube, Instagram veya kullandığın diğer platformları ekleyip kayıt ve fikir bağlayabilirsin."_s,
                                     .buttonLabel = u"İlk platformu ekle"_s,
                                     .action = [&actions] { actions.addPlatform(); }});
    std::vector<QWidget *> cards;
    for (const CreatorPlatform &platform : workspace.platforms()) {
        // Without an id the lookups use 0, which normally finds nothing and leads to default
        // statistics and link counts of 0.
        const qint64 id = platform.id().value_or(0);
        const auto stats = context.platformStats.find(id);
        // Each callback keeps its own copy of the platform, so it passes on the state from the
        // time of the build, whereas the workspace is read when the callback runs.
        CreatorPlatformCard::Actions cardActions{
            .setPriority = [&actions, platform](int priority) { actions.updatePlatformPriority(platform, priority); },
            .linkDevices = [&actions, &workspace, platform] { actions.linkDevicesToPlatform(workspace, platform); },
            .linkIdeas = [&actions, &workspace, platform] { actions.linkIdeasToPlatform(workspace, platform); },
            .manualTime = {},
            .remove = [&actions, platform] { actions.deletePlatform(platform); },
            .toggleTimer = [&actions, platform] { actions.togglePlatformTimer(platform); },
        };
        // Stays an empty function unless the platform has an id and the actions offer manual time.
        if (platform.id() && actions.offersPlatformManualTime())
            cardActions.manualTime = [&actions, platform] { actions.platformManualTime(platform); };
        // The link counts cover loaded records and ideas alone. The id is tested before the
        // comparison because two empty optionals are equal: a platform without an id would
        // otherwise count as running whenever no timer runs.
        cards.push_back(new CreatorPlatformCard(
            {.platform = platform,
             .stats = stats == context.platformStats.end() ? CreatorPlatformStats{} : stats->second,
             .linkedDevices = int(linkedOf(workspace.deviceIdsByPlatform(), id, workspace.devices()).size()),
             .linkedIdeas = int(linkedOf(workspace.ideaIdsByPlatform(), id, workspace.ideas()).size()),
             .running = platform.id() && context.runningPlatformId == platform.id()},
            std::move(cardActions)));
    }
    return cardRows(u"creator-platforms"_s, u"creator-platform-row-"_s, std::move(cards),
                    context.width == CreatorWidthClass::wide ? 2 : 1, kCreatorCardGap);
}

QWidget *buildContentCreationDevices(const ContentCreationListContext &context)
{
    ContentCreationActions &actions = context.actions;
    const CreatorWorkspace &workspace = context.workspace;
    if (workspace.devices().empty())
        return new CreatorEmptyCard({.key = u"creator-devices-empty"_s,
                                     .icon = OrvelIcon::inventory,
                                     .title = u"Bağlanabilir kayıt yok"_s,
                                     .message = u"Önce Envanter sekmesinden kayıt ekleyin."_s,
                                     .buttonLabel = u"Envantere git"_s,
                                     .action = {}});
    // Finished ideas are filtered out once here, before the loop, so no record card lists them.
    std::vector<CreatorContentIdea> active;
    for (const CreatorContentIdea &idea : workspace.ideas())
        if (!isCreatorIdeaFinished(idea))
            active.push_back(idea);
    // Medium is the one width at which the cards are not dense.
    const bool dense = context.width != CreatorWidthClass::medium;
    std::vector<QWidget *> cards;
    for (const CreatorDevice &device : workspace.devices()) {
        const qint64 id = device.id().value_or(0);
        std::vector<CreatorContentIdea> ideas;
        // An idea linked to several records appears on each of their cards, in the workspace's
        // order.
        for (const CreatorContentIdea &idea : active)
            if (idea.id() && workspace.ideasForDevice(id).contains(*idea.id()))
                ideas.push_back(idea);
        // Reading `expanded[id]` adds a false entry for a record not seen before. The callback
        // writes each change back to the same map, so a card opened by the user is open again
        // after the next build.
        std::map<qint64, bool> &expanded = context.expandedDevices;
        cards.push_back(new CreatorDeviceCard(
            device, std::move(ideas), dense, expanded[id],
            {.detailedAdd = [&actions, device] { actions.addIdeaForDevice(device); },
             .quickAdd = [&actions, id](const QString &title) { actions.addIdeaQuick(title, id); },
             .link = [&actions, &workspace, device] { actions.linkIdeasToDevice(workspace, device); },
             .open = [&actions](const CreatorContentIdea &idea) { actions.openIdea(idea); },
             .finish = [&actions](const CreatorContentIdea &idea) { actions.setIdeaFinished(idea, true); },
             .toggleCritical = [&actions](const CreatorContentIdea &idea) { actions.toggleIdeaCritical(idea); },
             .expandedChanged = [&expanded, id](bool open) { expanded[id] = open; }}));
    }
    return cardRows(u"creator-devices"_s, u"creator-device-row-"_s, std::move(cards),
                    creatorDeviceCardsPerRow(context.width), context.width == CreatorWidthClass::compact ? 6 : kCreatorCardGap);
}

QWidget *buildContentCreationIdeaGroups(const ContentCreationListContext &context, const QString &section,
                                        const std::vector<IdeaDeviceGroup> &groups)
{
    const bool compact = context.width == CreatorWidthClass::compact;
    ContentCreationActions &actions = context.actions;
    // Captures by reference, which is fine because it runs only during this call; the tile
    // callbacks that live on capture just `actions`. The finish button marks an idea finished, so
    // the groups should hold unfinished ideas.
    const auto card = [&](const IdeaDeviceGroup &group) {
        auto *built = new CreatorIdeaGroupCard(
            u"creator-idea-group-"_s + section + u'-' + group.key,
            contentCreationTileActions(actions, [&actions](const CreatorContentIdea &idea) { actions.setIdeaFinished(idea, true); }),
            true, compact, true);
        built->setContent(group.deviceNames, contentCreationTiles(group.ideas, context.ideaStats, context.highlightIdeaId));
        built->setRunningIdea(context.runningIdeaId);
        return built;
    };
    if (context.width != CreatorWidthClass::wide) {
        QWidget *stack = creatorSectionColumn(u"creator-idea-groups-"_s + section, kCreatorCardGap);
        for (const IdeaDeviceGroup &group : groups)
            stack->layout()->addWidget(card(group));
        return stack;
    }
    // Two lanes balanced by the groups' sizes: each group weighs its ideas and its header.
    std::vector<int> indices(groups.size());
    std::iota(indices.begin(), indices.end(), 0);
    // A group of 4 ideas weighs 5 and a group of 1 weighs 2. Without the extra 1 for the header,
    // many small groups would count as shorter than they are.
    const auto lanes = assignStableLanes<int>(indices, 2, [&](const int &index) -> std::optional<double> {
        return double(groups[std::size_t(index)].ideas.size() + 1);
    });
    auto *row = new QWidget;
    row->setObjectName(u"creator-idea-stable-lanes-"_s + section);
    auto *sideBySide = new QHBoxLayout(row);
    sideBySide->setContentsMargins(0, 0, 0, 0);
    sideBySide->setSpacing(kCreatorCardGap);
    // Both lanes are made even if the second has no group, so a single group still takes half the
    // width.
    for (std::size_t lane = 0; lane < 2; ++lane) {
        QWidget *stack = creatorSectionColumn(u"creator-idea-lane-"_s + section + u'-' + QString::number(lane), kCreatorCardGap);
        if (lane < lanes.size())
            for (const int index : lanes[lane])
                stack->layout()->addWidget(card(groups[std::size_t(index)]));
        // The stretch takes the spare height of the shorter lane, keeping its cards together at
        // the top.
        static_cast<QVBoxLayout *>(stack->layout())->addStretch(1);
        sideBySide->addWidget(stack, 1);
    }
    return row;
}

} // namespace orvel
