/*
 * Turns the stored focus statistics into the rows, sections and totals of the work-time view. Two
 * separate paths feed buildWorkTimeSummary: one sums each category's subtree and lays the rows out
 * as a tree, the other gathers platform time from the snapshot and the creator workspace in a
 * PlatformTally and makes a flat list of it. Both order their rows with compareWorkTimeRows. The
 * creator total is a by-product of the platform path, which therefore has to run before the
 * summary fields are filled. The row factories fix the keys and labels, and the live overlay
 * builds its rows with them too.
 */
#include "domain/services/work_time_summary_builder.h"

#include "domain/services/category_index.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

using namespace Qt::StringLiterals;

namespace orvel {

namespace {

using IdMap = std::map<qint64, qint64>;

// Sums a per-category figure over each category's subtree, memoised per id; a loop of
// parent links contributes the repeated category's own figure and is not memoised.
class SubtreeSum {
public:
    // Both maps are kept by reference and have to outlive this object.
    SubtreeSum(const IdMap &direct, const std::unordered_map<qint64, std::vector<qint64>> &children)
        : _direct(direct), _children(children)
    {
    }

    qint64 operator()(qint64 id)
    {
        std::unordered_set<qint64> visiting;
        return total(id, visiting);
    }

private:
    // Depth-first sum in which `visiting` holds the ids on the current path. If category 1 has 10
    // seconds of its own and children 2 and 3 have 20 and 30, total(1) stores 20 and 30 for the
    // children and then 60 for itself, so later calls for any of the three are lookups.
    qint64 total(qint64 id, std::unordered_set<qint64> &visiting)
    {
        if (const auto memo = _memo.find(id); memo != _memo.end())
            return memo->second;
        // The id is already on the path, so the parent links loop; descending again would not end.
        if (!visiting.insert(id).second)
            return valueOr(_direct, id);
        qint64 sum = valueOr(_direct, id);
        if (const auto found = _children.find(id); found != _children.end()) {
            for (const qint64 child : found->second)
                sum += total(child, visiting);
        }
        visiting.erase(id);
        _memo[id] = sum;
        return sum;
    }

    const IdMap &_direct;
    const std::unordered_map<qint64, std::vector<qint64>> &_children;
    std::unordered_map<qint64, qint64> _memo;
};

bool rowBefore(const WorkTimeRow &a, const WorkTimeRow &b) { return compareWorkTimeRows(a, b) < 0; }

// Category rows include their descendants' time, so their section may add up the rows at depth 0
// alone. A parent with 90 seconds, 60 of them from its child, counts as 90 and not 150. Platform
// rows do not contain each other and are all added.
qint64 sumSeconds(const std::vector<WorkTimeRow> &rows, bool depthZeroOnly)
{
    qint64 total = 0;
    for (const WorkTimeRow &row : rows) {
        if (!depthZeroOnly || row.depth() == 0)
            total += row.seconds();
    }
    return total;
}

// Works in three steps: figures per subtree, one row for each category with time, then the display
// order. The order keeps each subtree together as a block, parent first, with siblings and blocks
// sorted by compareWorkTimeRows.
std::vector<WorkTimeRow> categoryRows(const std::vector<Category> &categories, const FocusTimeSnapshot &snapshot)
{
    const CategoryIndex index(categories);
    std::unordered_map<qint64, std::vector<qint64>> children;
    for (const Category &category : categories) {
        // A category whose parent is not in the list is not linked as a child, so it can still
        // become a root below.
        if (category.id() && category.parentId() && index.contains(*category.parentId()))
            children[*category.parentId()].push_back(*category.id());
    }
    SubtreeSum categoryTotal(snapshot.directSecondsByCategory(), children);
    SubtreeSum categorySessionCount(snapshot.entryCountsByCategory(), children);

    std::map<qint64, WorkTimeRow> rows;
    for (const Category &category : categories) {
        if (!category.id())
            continue;
        const qint64 id = *category.id();
        const qint64 total = categoryTotal(id);
        if (total < 1)
            continue;
        std::optional<QString> parentKey;
        // The parent key is set when the parent has time and thus a row of its own, so that it
        // does not point at a row that is left out.
        if (category.parentId() && index.contains(*category.parentId()) && categoryTotal(*category.parentId()) > 0)
            parentKey = u"category:"_s + QString::number(*category.parentId());
        rows.insert_or_assign(id, WorkTimeRow({
                                      .key = u"category:"_s + QString::number(id),
                                      .label = index.path(id),
                                      .seconds = total,
                                      .priority = clampPriority(category.priority()),
                                      .kind = WorkTimeRowKind::category,
                                      .sessionCount = categorySessionCount(id),
                                      .depth = index.depth(id),
                                      .name = category.name(),
                                      .parentKey = parentKey,
                                  }));
    }

    // rows.at throws for an id without a row, so callers pass in ids that are known to have one.
    const auto sortByRow = [&](std::vector<qint64> &ids) {
        std::stable_sort(ids.begin(), ids.end(), [&](qint64 a, qint64 b) { return rowBefore(rows.at(a), rows.at(b)); });
    };
    // Shared by all blocks, so a category is placed once even if several paths or a loop lead to
    // it.
    std::unordered_set<qint64> emitted;
    // Appends the row and then its children's subtrees, depth first. The lambda takes itself as a
    // parameter because it has no name to call from inside its own body.
    const auto buildBlock = [&](auto &&self, qint64 id, std::vector<WorkTimeRow> &block) -> void {
        if (!emitted.insert(id).second)
            return;
        const auto row = rows.find(id);
        if (row == rows.end())
            return;
        block.push_back(row->second);
        std::vector<qint64> withRows;
        if (const auto found = children.find(id); found != children.end()) {
            for (const qint64 child : found->second) {
                if (rows.contains(child))
                    withRows.push_back(child);
            }
        }
        sortByRow(withRows);
        for (const qint64 child : withRows)
            self(self, child, block);
    };

    std::vector<qint64> roots;
    for (const auto &[id, row] : rows) {
        const Category *category = index.find(id);
        // A category also starts a block when its parent has no row; otherwise nothing would lead
        // to it from above. The lookup finds a category because each row id was taken from the
        // same list that the index was built from.
        if (!category->parentId() || !rows.contains(*category->parentId()))
            roots.push_back(id);
    }
    // Rows were collected in id order; the roots are needed in display order.
    sortByRow(roots);
    std::vector<std::vector<WorkTimeRow>> blocks;
    const auto addBlock = [&](qint64 id) {
        std::vector<WorkTimeRow> block;
        buildBlock(buildBlock, id, block);
        if (!block.empty())
            blocks.push_back(std::move(block));
    };
    for (const qint64 root : roots)
        addBlock(root);
    // Only categories whose parent links form a loop are left; they start at the lowest id.
    for (const auto &[id, row] : rows)
        addBlock(id);
    // As a block of one row, time without a category is sorted among the trees by its seconds.
    if (snapshot.uncategorizedSeconds() > 0)
        blocks.push_back({uncategorizedWorkTimeRow(snapshot.uncategorizedSeconds(), snapshot.uncategorizedEntryCount())});

    // Whole blocks move according to their first row, so children stay below their parent.
    // addBlock drops empty blocks, which front() relies on.
    std::stable_sort(blocks.begin(), blocks.end(),
                     [](const auto &a, const auto &b) { return rowBefore(a.front(), b.front()); });
    std::vector<WorkTimeRow> ordered;
    for (std::vector<WorkTimeRow> &block : blocks)
        std::move(block.begin(), block.end(), std::back_inserter(ordered));
    return ordered;
}

struct PlatformName {
    QString name;
    qint64 priority = 3;
};

// Seconds and sessions per platform, plus creator time that no platform received.
struct PlatformTally {
    IdMap seconds;
    IdMap counts;
    std::unordered_map<qint64, PlatformName> names;
    qint64 unassignedSeconds = 0;
    qint64 unassignedCount = 0;
    // Kept apart from the platform sums, since those also hold routine and task time, and since
    // some creator time reaches no row at all.
    qint64 creatorTotal = 0;

    // Each call counts as one session, so callers add up the unassigned parts of an entry first.
    void addUnassigned(qint64 seconds)
    {
        unassignedSeconds += seconds;
        unassignedCount += 1;
    }

    // Equal shares in ascending id order; the first (seconds mod n) get one more.
    void splitEvenly(qint64 seconds, const std::vector<qint64> &platformIds)
    {
        if (platformIds.empty()) {
            addUnassigned(seconds);
            return;
        }
        const qint64 n = qint64(platformIds.size());
        for (qint64 i = 0; i < n; ++i) {
            // With 100 seconds and three platforms the shares are 34, 33 and 33, which add up to
            // the full amount. Each platform also gets a session, even if its share is 0. The
            // parameter hides the field of the same name, hence `this`.
            this->seconds[platformIds[i]] += seconds / n + (i < seconds % n ? 1 : 0);
            counts[platformIds[i]] += 1;
        }
    }

    // A later call replaces an earlier name, so the order of the calls decides which source wins.
    void name(qint64 platformId, const QString &platformName, qint64 priority)
    {
        names[platformId] = PlatformName{platformName, clampPriority(priority)};
    }

    static void addAll(IdMap &target, const IdMap &source)
    {
        for (const auto &[id, value] : source)
            target[id] += value;
    }
};

// Platform ids for each idea, taken from the workspace's own map if it has entries, otherwise by
// turning round the list of ideas for each platform.
std::map<qint64, std::vector<qint64>> ideaPlatformLists(const CreatorWorkspace &workspace)
{
    std::map<qint64, std::vector<qint64>> lists;
    if (!workspace.platformIdsByIdea().empty()) {
        for (const auto &[ideaId, platformIds] : workspace.platformIdsByIdea())
            lists[ideaId].assign(platformIds.begin(), platformIds.end());
        return lists;
    }
    for (const CreatorPlatform &platform : workspace.platforms()) {
        if (!platform.id())
            continue;
        for (const qint64 ideaId : workspace.ideasForPlatform(*platform.id()))
            lists[ideaId].push_back(*platform.id());
    }
    // The platforms were visited in workspace order; splitEvenly gives the extra seconds to the
    // first ids, so they are put in ascending order here.
    for (auto &[ideaId, platformIds] : lists)
        std::sort(platformIds.begin(), platformIds.end());
    return lists;
}

// Books one creator entry. Without a platform snapshot its time is split over the platforms of its
// idea; with one, the recorded shares are used and the rest becomes unassigned.
void tallyEntry(PlatformTally &tally, const CreatorTimeEntry &entry,
                const std::map<qint64, std::vector<qint64>> &ideaPlatforms)
{
    const qint64 duration = entry.durationSeconds();
    tally.creatorTotal += duration;
    const std::vector<CreatorPlatformAttribution> &attributions = entry.platformAttributions();
    const std::optional<bool> &emptySnapshot = entry.hasEmptyPlatformSnapshot();
    // The entry's flag decides if it is set; without it, a lack of attributions counts as an empty
    // snapshot.
    if (emptySnapshot ? *emptySnapshot : attributions.empty()) {
        static const std::vector<qint64> none;
        const auto found = ideaPlatforms.find(entry.ideaId());
        tally.splitEvenly(duration, found == ideaPlatforms.end() ? none : found->second);
        return;
    }
    if (attributions.empty())
        return; // a damaged snapshot: the time counts only in the creator total

    qint64 remainder = duration;
    qint64 unassigned = 0;
    std::vector<std::pair<qint64, qint64>> shares; // platform id, summed share, in first-named order
    for (const CreatorPlatformAttribution &attribution : attributions) {
        // Each share is cut to what is left of the entry, so the shares cannot exceed its
        // duration. With 100 seconds and attributions of 70 and 50, the second gets 30. The inner
        // max keeps the upper bound from falling below 0, which std::clamp requires.
        const qint64 share = std::clamp<qint64>(attribution.seconds(), 0, std::max<qint64>(remainder, 0));
        remainder -= share;
        if (!attribution.platformId()) {
            unassigned += share;
            continue;
        }
        const qint64 platformId = *attribution.platformId();
        tally.name(platformId, attribution.name(), attribution.priority());
        // Repeated attributions of a platform are merged, so that one entry counts as one session
        // for it.
        const auto existing = std::find_if(shares.begin(), shares.end(), [&](const auto &s) { return s.first == platformId; });
        if (existing == shares.end())
            shares.emplace_back(platformId, share);
        else
            existing->second += share;
    }
    for (const auto &[platformId, share] : shares) {
        tally.seconds[platformId] += share;
        tally.counts[platformId] += 1;
    }
    // Shares without a platform and the uncovered rest form a single unassigned session. Of 100
    // seconds with 40 for a platform and 20 for none, the remainder is 40 and 60 are booked here.
    if (remainder + unassigned > 0)
        tally.addUnassigned(remainder + unassigned);
}

// Uses one source of creator time: the single entries, else the loaded platform totals, else the
// totals per idea. They are alternatives, and adding two of them would count the same time twice.
void tallyCreatorTime(PlatformTally &tally, const CreatorWorkspace &workspace)
{
    const std::map<qint64, std::vector<qint64>> ideaPlatforms = ideaPlatformLists(workspace);
    const CreatorTimeEntrySequence entries = workspace.allTimeEntries();
    if (!entries.empty()) {
        for (const CreatorTimeEntry &entry : entries)
            tallyEntry(tally, entry, ideaPlatforms);
    } else if (workspace.platformTotalsLoaded()) {
        tally.addAll(tally.seconds, workspace.attributedPlatformSeconds());
        tally.addAll(tally.counts, workspace.attributedPlatformEntryCounts());
        tally.unassignedSeconds = workspace.unattributedSeconds();
        tally.unassignedCount = workspace.unattributedEntryCount();
        // This assigns and does not add, so anything put into creatorTotal earlier would be lost;
        // platformRows adds the platform records afterwards for that reason.
        tally.creatorTotal = workspace.unattributedSeconds();
        for (const auto &[platformId, seconds] : workspace.attributedPlatformSeconds())
            tally.creatorTotal += seconds;
    } else {
        for (const CreatorContentIdea &idea : workspace.ideas()) {
            if (!idea.id())
                continue;
            qint64 seconds = valueOr(workspace.ideaSeconds(), *idea.id());
            if (workspace.liveEntry() && workspace.liveEntry()->ideaId() == *idea.id())
                seconds += workspace.liveEntry()->durationSeconds();
            if (seconds <= 0)
                continue;
            tally.creatorTotal += seconds;
            const auto found = ideaPlatforms.find(*idea.id());
            // With nothing but a total per idea to go by, each idea counts as one session.
            tally.splitEvenly(seconds, found == ideaPlatforms.end() ? std::vector<qint64>() : found->second);
        }
    }
}

// Builds the sorted platform rows and returns the creator total through `creatorSeconds`, which is
// 0 without a workspace.
std::vector<WorkTimeRow> platformRows(const CreatorWorkspace *workspace, const FocusTimeSnapshot &snapshot,
                                      qint64 &creatorSeconds)
{
    PlatformTally tally;
    tally.seconds = snapshot.routineSecondsByPlatform();
    tally.addAll(tally.seconds, snapshot.taskSecondsByPlatform());
    tally.counts = snapshot.routineEntryCountsByPlatform();
    tally.addAll(tally.counts, snapshot.taskEntryCountsByPlatform());

    // Names are set from several sources, each overwriting the one before: the workspace's
    // platforms, then routine attributions, then the workspace's attributions, and last those of
    // the single time entries.
    if (workspace) {
        for (const CreatorPlatform &platform : workspace->platforms()) {
            if (platform.id())
                tally.name(*platform.id(), platform.name(), platform.priority());
        }
    }
    for (const auto &[platformId, attribution] : snapshot.routinePlatformAttributions())
        tally.name(platformId, attribution.name(), attribution.priority());
    if (workspace) {
        for (const auto &[platformId, attribution] : workspace->attributionPlatforms())
            tally.name(platformId, attribution.name(), attribution.priority());

        tallyCreatorTime(tally, *workspace);

        // The workspace's direct records are used if it has some, otherwise those of the snapshot.
        // Seconds and counts are chosen separately, each by whether its own map is empty.
        const IdMap &recordSeconds = workspace->directPlatformSeconds().empty()
                                         ? snapshot.platformRecordSecondsByPlatform()
                                         : workspace->directPlatformSeconds();
        const IdMap &recordCounts = workspace->directPlatformEntryCounts().empty()
                                        ? snapshot.platformRecordCountsByPlatform()
                                        : workspace->directPlatformEntryCounts();
        tally.addAll(tally.seconds, recordSeconds);
        tally.addAll(tally.counts, recordCounts);
        for (const auto &[platformId, seconds] : recordSeconds)
            tally.creatorTotal += seconds;
    }
    creatorSeconds = workspace ? tally.creatorTotal : 0;

    std::vector<WorkTimeRow> rows;
    for (const auto &[platformId, seconds] : tally.seconds) {
        // Platforms that were named or counted but hold no time get no row.
        if (seconds <= 0)
            continue;
        const auto named = tally.names.find(platformId);
        const bool known = named != tally.names.end();
        rows.push_back(platformWorkTimeRow(platformId, known ? named->second.name : platformFallbackName(platformId),
                                           known ? named->second.priority : 3, seconds,
                                           valueOr(tally.counts, platformId)));
    }
    if (tally.unassignedSeconds > 0)
        rows.push_back(unassignedCreatorWorkTimeRow(tally.unassignedSeconds, tally.unassignedCount));
    std::stable_sort(rows.begin(), rows.end(), rowBefore);
    return rows;
}

} // namespace

// A negative result puts `a` first: 300 seconds against 120 gives -1. Labels are compared when the
// seconds are equal.
int compareWorkTimeRows(const WorkTimeRow &a, const WorkTimeRow &b)
{
    if (a.seconds() != b.seconds())
        return a.seconds() > b.seconds() ? -1 : 1;
    return compareLowered(a.label(), b.label());
}

// Shared with the live overlay, so an unknown platform has the same name whether its time is
// stored or running.
QString platformFallbackName(qint64 platformId) { return u"Platform #"_s + QString::number(platformId); }

WorkTimeRow uncategorizedWorkTimeRow(qint64 seconds, qint64 sessionCount)
{
    // The live overlay writes this key as a literal of its own, so the two texts have to change
    // together.
    return WorkTimeRow({
        .key = u"category:none"_s,
        .label = u"Kategorisiz"_s,
        .seconds = seconds,
        .priority = 3,
        .kind = WorkTimeRowKind::uncategorized,
        .sessionCount = sessionCount,
    });
}

WorkTimeRow unassignedCreatorWorkTimeRow(qint64 seconds, qint64 sessionCount, qint64 priority)
{
    return WorkTimeRow({
        .key = u"creator:unassigned"_s,
        .label = u"İçerik üretimi · Platformsuz"_s,
        .seconds = seconds,
        .priority = clampPriority(priority),
        .kind = WorkTimeRowKind::creatorUnassigned,
        .sessionCount = sessionCount,
        .name = u"Platformsuz içerik"_s,
    });
}

WorkTimeRow platformWorkTimeRow(qint64 platformId, const QString &name, qint64 priority, qint64 seconds,
                                qint64 sessionCount)
{
    return WorkTimeRow({
        .key = u"platform:"_s + QString::number(platformId),
        .label = u"Platform · "_s + name,
        .seconds = seconds,
        .priority = clampPriority(priority),
        .kind = WorkTimeRowKind::platform,
        .sessionCount = sessionCount,
        .name = name,
    });
}

WorkTimeSummary buildWorkTimeSummary(const std::vector<Category> &categories, const CreatorWorkspace *workspace,
                                     const FocusTimeSnapshot &snapshot)
{
    std::vector<WorkTimeRow> categorySectionRows = categoryRows(categories, snapshot);
    qint64 creatorSeconds = 0;
    std::vector<WorkTimeRow> platformSectionRows = platformRows(workspace, snapshot, creatorSeconds);

    WorkTimeSummaryFields fields{
        .taskSeconds = snapshot.taskSeconds(),
        .routineSeconds = snapshot.routineSeconds(),
        .categorySeconds = snapshot.categorySeconds(),
        .creatorSeconds = creatorSeconds,
        .averageSecondsPerActiveDay = snapshot.averageSecondsPerActiveDay(),
    };
    // The rows are copied into the full list first, because the vectors are moved into their
    // sections below.
    fields.rows = categorySectionRows;
    fields.rows.insert(fields.rows.end(), platformSectionRows.begin(), platformSectionRows.end());
    if (!categorySectionRows.empty()) {
        // Summed in a statement of its own, before the move in the next call empties the vector.
        const qint64 total = sumSeconds(categorySectionRows, true);
        fields.sections.emplace_back(u"categories"_s, u"Kategoriler"_s, WorkTimeSectionKind::categories,
                                     std::move(categorySectionRows), total);
    }
    if (!platformSectionRows.empty()) {
        const qint64 total = sumSeconds(platformSectionRows, false);
        fields.sections.emplace_back(u"platforms"_s, u"Platformlar"_s, WorkTimeSectionKind::platforms,
                                     std::move(platformSectionRows), total);
    }
    return WorkTimeSummary(std::move(fields));
}

} // namespace orvel
