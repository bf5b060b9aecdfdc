/*
 * Adds the running focus session to a work-time summary that is already built, without going back
 * to the stored entries. The session is read from the timer snapshot, then its seconds are booked
 * under row keys in a LiveRows collector together with a definition for each key. Afterwards the
 * stored rows are rebuilt with the live amounts added, rows the summary lacked are appended, and
 * the sections are put together again. Rows are matched by key text alone, so the keys used here
 * have to equal those the summary builder writes.
 */
#include "domain/services/work_time_live_overlay.h"

#include "domain/services/category_index.h"
#include "domain/services/live_session.h"
#include "domain/services/platform_seconds_allocation.h"
#include "domain/services/work_time_summary_builder.h"

#include <unordered_map>
#include <unordered_set>

using namespace Qt::StringLiterals;

namespace orvel {

namespace {

// The builder gives its category rows the same prefix and number; a different text here would open
// a second row for the category instead of adding to the stored one.
QString categoryKey(qint64 id) { return u"category:"_s + QString::number(id); }

// The live seconds and sessions per row key, with the definitions of rows that the
// stored summary may not have yet.
class LiveRows {
public:
    // A repeated key adds to its seconds and takes over the newer definition, but keeps the
    // position of its first booking. Amounts of zero or less are dropped, so no row arises that
    // has a session without time.
    void add(const QString &key, qint64 seconds, const WorkTimeRow &definition)
    {
        if (seconds <= 0)
            return;
        _seconds[key] += seconds;
        _sessions[key] = 1; // a key gains at most one session per overlay
        // The offered index is the slot the definition gets if the key is new. For a known key
        // try_emplace keeps the old index, which then selects the definition to overwrite.
        const auto [position, inserted] = _definitionIndex.try_emplace(key, _definitions.size());
        if (inserted)
            _definitions.push_back(definition);
        else
            _definitions[position->second] = definition;
    }

    WorkTimeRow applied(const WorkTimeRow &row) const
    {
        WorkTimeRowFields fields = row.fields();
        fields.seconds += valueOr(_seconds, row.key());
        fields.sessionCount += valueOr(_sessions, row.key());
        return WorkTimeRow(std::move(fields));
    }

    // Rows for the defined keys that `existing` lacks, in the order first defined.
    std::vector<WorkTimeRow> newRows(const std::unordered_set<QString> &existing) const
    {
        std::vector<WorkTimeRow> rows;
        for (const WorkTimeRow &definition : _definitions) {
            if (existing.contains(definition.key()))
                continue;
            WorkTimeRowFields fields = definition.fields();
            // Definitions are booked with zero figures, so the live amounts are set here rather
            // than added.
            fields.seconds = valueOr(_seconds, definition.key());
            fields.sessionCount = valueOr(_sessions, definition.key());
            rows.emplace_back(std::move(fields));
        }
        return rows;
    }

private:
    std::unordered_map<QString, qint64> _seconds;
    std::unordered_map<QString, qint64> _sessions;
    // Slot of each key in _definitions; nothing is removed from that vector, so the slots stay
    // valid.
    std::unordered_map<QString, std::size_t> _definitionIndex;
    std::vector<WorkTimeRow> _definitions;
};

// An id the index does not know still gets a row, for example "Kategori #7" at depth 0 with
// priority 3, so its time stays visible. The parent key is set without a lookup because
// addCategoryChain books the parent right after the child, known or not.
WorkTimeRow categoryDefinition(qint64 id, const CategoryIndex &index)
{
    const Category *category = index.find(id);
    const QString fallback = u"Kategori #"_s + QString::number(id);
    std::optional<QString> parentKey;
    if (category && category->parentId())
        parentKey = categoryKey(*category->parentId());
    return WorkTimeRow({
        .key = categoryKey(id),
        .label = category ? index.path(id) : fallback,
        .priority = category ? clampPriority(category->priority()) : 3,
        .kind = WorkTimeRowKind::category,
        .depth = category ? index.depth(id) : 0,
        .name = category ? category->name() : fallback,
        .parentKey = parentKey,
    });
}

// A missing section counts as 0, so the live session can be the first time in it.
qint64 sectionTotal(const WorkTimeSummary &summary, WorkTimeSectionKind kind)
{
    const WorkTimeSection *section = summary.section(kind);
    return section ? section->totalSeconds() : 0;
}

} // namespace

WorkTimeSummary workTimeSummaryWithLiveTimer(const WorkTimeSummary &summary, const std::vector<Category> &categories,
                                             const FocusTimerSnapshot &state, const CreatorWorkspace *workspace)
{
    const std::optional<LiveSession> live = LiveSession::of(state);
    if (!live || (isCreatorTarget(live->targetType) && !workspace))
        return summary;

    const CategoryIndex index(categories);
    LiveRows rows;
    WorkTimeSummaryFields totals = summary.fields();
    // The section totals grow by the session once, although a category chain books it on several
    // rows. With 60 seconds on a category that has one parent, two rows gain 60 each while
    // categoriesDelta is 60.
    qint64 categoriesDelta = 0;
    qint64 platformsDelta = 0;

    const auto addCategoryChain = [&](const std::optional<qint64> &categoryId) {
        categoriesDelta += live->seconds;
        if (!categoryId) {
            rows.add(u"category:none"_s, live->seconds, uncategorizedWorkTimeRow(0, 0));
            return;
        }
        // Ends the climb when parent links form a loop, and keeps a category from receiving the
        // same session twice.
        std::unordered_set<qint64> visited;
        std::optional<qint64> current = categoryId;
        while (current && visited.insert(*current).second) {
            rows.add(categoryKey(*current), live->seconds, categoryDefinition(*current, index));
            const Category *category = index.find(*current);
            // An unknown id has no parent to follow, so the climb stops after its fallback row.
            current = category ? category->parentId() : std::nullopt;
        }
    };
    // Books the whole session on one platform, for tasks as well as for sessions on a creator
    // platform. A task can run without a workspace; then, or when the platform is not listed, the
    // fallback name and priority 3 are used.
    const auto addTaskPlatform = [&](qint64 platformId) {
        const CreatorPlatform *platform = nullptr;
        if (workspace) {
            for (const CreatorPlatform &candidate : workspace->platforms()) {
                if (candidate.id() == platformId) {
                    platform = &candidate;
                    break;
                }
            }
        }
        const QString name = platform ? platform->name() : platformFallbackName(platformId);
        rows.add(u"platform:"_s + QString::number(platformId), live->seconds,
                 platformWorkTimeRow(platformId, name, platform ? platform->priority() : 3, 0, 0));
        platformsDelta += live->seconds;
    };
    const auto addPlatforms = [&](const std::vector<CreatorPlatformAttribution> &allocations) {
        platformsDelta += live->seconds;
        const WorkTimeRow unassigned = unassignedCreatorWorkTimeRow(0, 0);
        if (allocations.empty()) {
            rows.add(unassigned.key(), live->seconds, unassigned);
            return;
        }
        // Whatever the allocations do not cover goes to the unassigned row. For a session of 100
        // seconds with allocations of 60 and 30, added ends at 90 and the last 10 are booked
        // there.
        qint64 added = 0;
        for (const CreatorPlatformAttribution &allocation : allocations) {
            if (allocation.seconds() < 1)
                continue;
            if (allocation.platformId()) {
                rows.add(u"platform:"_s + QString::number(*allocation.platformId()), allocation.seconds(),
                         platformWorkTimeRow(*allocation.platformId(), allocation.name(), allocation.priority(), 0, 0));
            } else {
                // This shares its key with the remainder booked below; LiveRows merges both and
                // still counts one session.
                rows.add(unassigned.key(), allocation.seconds(),
                         unassignedCreatorWorkTimeRow(0, 0, allocation.priority()));
            }
            added += allocation.seconds();
        }
        if (added < live->seconds)
            rows.add(unassigned.key(), live->seconds - added, unassigned);
    };
    const auto allocated = [&] {
        return allocateDistinctPlatformSeconds(state.creatorPlatformAttributions(), live->seconds);
    };

    // Each session goes to either the category or the platform side, so no second lies in both
    // sections. A platform recorded at the start takes a task away from its category, and
    // attributions do the same for a routine.
    switch (live->targetType) {
    case TimerTargetType::task:
        if (state.platformIdAtStart())
            addTaskPlatform(*state.platformIdAtStart());
        else
            addCategoryChain(state.categoryIdAtStart());
        totals.taskSeconds += live->seconds;
        break;
    case TimerTargetType::routine:
        if (state.creatorPlatformAttributions().empty())
            addCategoryChain(state.categoryIdAtStart());
        else
            addPlatforms(allocated());
        totals.routineSeconds += live->seconds;
        break;
    case TimerTargetType::category:
        addCategoryChain(live->targetId);
        totals.categorySeconds += live->seconds;
        break;
    case TimerTargetType::creatorIdea:
    case TimerTargetType::creatorTask:
        addPlatforms(allocated());
        totals.creatorSeconds += live->seconds;
        break;
    case TimerTargetType::creatorPlatform:
        addTaskPlatform(live->targetId);
        totals.creatorSeconds += live->seconds;
        break;
    }

    // The fields were copied from the summary with its rows, so these are dropped before the
    // refill; otherwise each stored row would appear twice. Stored rows keep their places and new
    // ones follow them.
    totals.rows.clear();
    std::unordered_set<QString> existing;
    for (const WorkTimeRow &row : summary.rows()) {
        totals.rows.push_back(rows.applied(row));
        existing.insert(row.key());
    }
    for (WorkTimeRow &row : rows.newRows(existing))
        totals.rows.push_back(std::move(row));

    std::vector<WorkTimeRow> categoryRows;
    std::vector<WorkTimeRow> platformRows;
    for (const WorkTimeRow &row : totals.rows) {
        const bool isCategoryRow = row.kind() == WorkTimeRowKind::category || row.kind() == WorkTimeRowKind::uncategorized;
        (isCategoryRow ? categoryRows : platformRows).push_back(row);
    }
    totals.sections.clear();
    if (!categoryRows.empty()) {
        // The total is the stored one plus the delta and not a sum over the rows, because an
        // ancestor's row already contains the seconds of its descendants.
        totals.sections.emplace_back(u"categories"_s, u"Kategoriler"_s, WorkTimeSectionKind::categories,
                                     std::move(categoryRows),
                                     sectionTotal(summary, WorkTimeSectionKind::categories) + categoriesDelta);
    }
    if (!platformRows.empty()) {
        totals.sections.emplace_back(u"platforms"_s, u"Platformlar"_s, WorkTimeSectionKind::platforms,
                                     std::move(platformRows),
                                     sectionTotal(summary, WorkTimeSectionKind::platforms) + platformsDelta);
    }
    return WorkTimeSummary(std::move(totals));
}

} // namespace orvel
