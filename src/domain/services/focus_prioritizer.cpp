/*
 * Turns tasks, routines and content ideas into one comparable list of scored candidates. For each
 * kind, rank() skips finished or archived records, finds a context with its priority, picks a base
 * value and the last time of work, and hands these to _signals(), which computes the score and the
 * reason text. The kinds differ in their inputs, not in the formula, so their scores can be sorted
 * together. Days are counted from today's local midnight, which is fixed once per ranking.
 */
#include "domain/services/focus_prioritizer.h"

#include "core/utils/text.h"
#include "domain/services/category_index.h"
#include "domain/services/overtime_penalty.h"
#include "domain/services/records_by_id.h"

#include <QStringList>
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

using namespace Qt::StringLiterals;

namespace orvel {

namespace {

// The category path or platform label shown with a candidate, and the priority that feeds both the
// boost and the neglect bonus.
struct FocusContext {
    QString label;
    qint64 priority;
};

FocusContext uncategorizedContext() { return {u"Kategorisiz"_s, 3}; }

Instant _dateOnly(const Instant &value) { return localMidnight(value.date()); }

// Whole days from one instant to another, truncated toward zero, counted on the wall
// clock: from one local midnight to another is always a whole number of days, also
// across a change of clocks.
qint64 daysBetween(const Instant &from, const Instant &to)
{
    // Adding the UTC offset turns each instant into wall-clock time. On a 23-hour day the offset
    // grows by one hour, so 23 real hours plus that hour make 24, which is one day; plain
    // subtraction would truncate to zero.
    const qint64 fromWall = from.microsecondsSinceEpoch() + qint64(from.toLocal().utcOffsetSeconds()) * 1000000;
    const qint64 toWall = to.microsecondsSinceEpoch() + qint64(to.toLocal().utcOffsetSeconds()) * 1000000;
    return (toWall - fromWall) / (qint64(86400) * 1000000);
}

std::optional<Instant> lookup(const std::map<qint64, Instant> &map, const std::optional<qint64> &id)
{
    if (!id)
        return std::nullopt;
    const auto found = map.find(*id);
    return found == map.end() ? std::nullopt : std::optional<Instant>(found->second);
}

FocusContext _platformContext(std::vector<const CreatorPlatform *> platforms)
{
    if (platforms.empty())
        return {u"Platformsuz"_s, 3};
    // The highest priority comes first and decides both the name and the context priority. The
    // stable sort keeps the given order among equals, so the label doesn't change between runs on
    // the same data.
    std::stable_sort(platforms.begin(), platforms.end(),
                     [](const CreatorPlatform *a, const CreatorPlatform *b) { return a->priority() > b->priority(); });
    const CreatorPlatform &first = *platforms.front();
    QString label = first.name();
    // The number counts the further platforms: three linked platforms give the first name followed
    // by "+ 2".
    if (platforms.size() > 1)
        label += u" + "_s + QString::number(platforms.size() - 1);
    return {label, clampPriority(first.priority())};
}

std::vector<const CreatorPlatform *> ideaPlatforms(const CreatorWorkspace &workspace, qint64 ideaId)
{
    const auto known = recordsById(workspace.platforms(), RepeatedId::firstWins);
    std::vector<const CreatorPlatform *> result;
    // A filled idea-to-platform map is authoritative: an idea missing from it has no platform, and
    // the reverse lookup below is not tried. That lookup serves workspaces whose map is wholly
    // empty.
    if (!workspace.platformIdsByIdea().empty()) {
        const auto linked = workspace.platformIdsByIdea().find(ideaId);
        if (linked == workspace.platformIdsByIdea().end())
            return result;
        for (const qint64 platformId : linked->second) {
            // Linked ids with no matching platform record are dropped, so the result holds no null
            // pointers. The pointers refer to records owned by the workspace, which must outlive
            // them.
            if (const auto platform = known.find(platformId); platform != known.end())
                result.push_back(platform->second);
        }
        return result;
    }
    for (const CreatorPlatform &platform : workspace.platforms()) {
        if (platform.id() && workspace.ideasForPlatform(*platform.id()).contains(ideaId))
            result.push_back(&platform);
    }
    return result;
}

qint64 effortScore(const std::optional<qint64> &minutes)
{
    // An unknown effort scores like one of 61 to 120 minutes, so a missing estimate is neither a
    // quick win nor a long job.
    if (!minutes)
        return 45;
    if (*minutes <= 30)
        return 100;
    if (*minutes <= 60)
        return 72;
    if (*minutes <= 120)
        return 45;
    return 22;
}

qint64 neglectBonus(qint64 contextPriority, qint64 days)
{
    // Contexts of priority 4 and 5 get no bonus, as they already receive the larger boosts. For
    // the others it starts on the third day without work and stops growing at day 14.
    if (contextPriority > 3 || days < 3)
        return 0;
    if (days <= 6)
        return 4;
    if (days <= 13)
        return 9;
    return 15;
}

} // namespace

qint64 FocusPrioritizer::_urgency(const Instant &today, const std::optional<Instant> &date, bool routine)
{
    // A routine has no date to press it, so it gets a higher resting urgency than an undated task
    // or idea.
    if (!date)
        return routine ? 35 : 18;
    const qint64 days = daysBetween(today, _dateOnly(*date));
    // Today and any past day share the top value; what sets an overdue item apart is the separate
    // bonus in _signals().
    if (days <= 0)
        return 100;
    if (days <= 2)
        return 82;
    if (days <= 7)
        return 62;
    if (days <= 14)
        return 38;
    return 20;
}

qint64 FocusPrioritizer::_priorityBoost(qint64 contextPriority)
{
    // Five steps for priorities 1 to 5. The index relies on clampPriority() keeping to that range;
    // widening it means extending this table.
    static constexpr qint64 boosts[] = {0, 4, 10, 24, 40};
    return boosts[clampPriority(contextPriority) - 1];
}

FocusPrioritizer::FocusSignals FocusPrioritizer::_signals(const Instant &today, const std::optional<Instant> &date,
                                                           std::optional<qint64> estimatedMinutes, qint64 base,
                                                           const Instant &lastWorked, qint64 contextPriority,
                                                           bool routine) const
{
    const qint64 p = clampPriority(contextPriority);
    const qint64 urgency = _urgency(today, date, routine);
    // Work dated after today counts as zero days, and anything older than 30 days as 30, which
    // keeps staleness within 0 to 100.
    const qint64 days = std::clamp<qint64>(daysBetween(lastWorked, today), 0, 30);
    const qint64 staleness = roundHalfAwayFromZero(double(days) / 30.0 * 100.0);
    const qint64 effort = effortScore(estimatedMinutes);
    const bool overdue = date && _dateOnly(*date).isBefore(today);
    const double weighted = double(urgency) * _weights.urgency + double(base) * _weights.priority +
                            double(staleness) * _weights.staleness + (overdue ? 12.0 : 0.0) * _weights.overdue +
                            double(effort) * _weights.effort;
    // With the default weights, an item due tomorrow with base 100, 15 days untouched, no estimate
    // and context priority 3 gets 28.7 + 25 + 10 + 0 + 4.5 = 68.2. The boost of 10 and neglect
    // bonus of 15 are added unweighted, giving 93.2, stored as 93.
    const qint64 score = roundHalfAwayFromZero(weighted + double(_priorityBoost(p)) + double(neglectBonus(p, days)));

    QStringList reasons;
    if (p >= 4)
        reasons << u"Öncelik "_s + QString::number(p);
    if (date) {
        // Overdue is tested first because a past date also passes the two-day test and would
        // otherwise be called approaching.
        if (overdue)
            reasons << u"Tarihi geçti"_s;
        else if (daysBetween(today, _dateOnly(*date)) <= 2)
            reasons << u"Tarihi yaklaşıyor"_s;
    }
    if (days > 6)
        reasons << u"Uzun süredir çalışılmadı"_s;
    // Met by estimates of up to 60 minutes, which score 72 or 100; a missing estimate stays below
    // it.
    if (effort >= 70)
        reasons << u"Kısa kazanım"_s;
    if (reasons.isEmpty())
        reasons << u"Dengeli aday"_s;
    return {score, reasons.join(u" · "_s)};
}

std::vector<FocusCandidate> FocusPrioritizer::rank(const FocusRankInput &input, std::optional<Instant> now) const
{
    const Instant today = _dateOnly(now ? now->toLocal() : Instant::now());
    const CategoryIndex categories(input.categories);
    std::unordered_map<qint64, FocusContext> contexts;
    // Contexts are kept per category id for this one call, so records sharing a category resolve
    // its path and priority once. A missing or unknown category gets the default context and is
    // not cached.
    const auto categoryContext = [&](const std::optional<qint64> &categoryId) -> FocusContext {
        if (!categoryId || !categories.contains(*categoryId))
            return uncategorizedContext();
        if (const auto cached = contexts.find(*categoryId); cached != contexts.end())
            return cached->second;
        const FocusContext context{
            categories.path(*categoryId),
            OvertimePenalty::priorityForCategory(categories, categoryId),
        };
        contexts.emplace(*categoryId, context);
        return context;
    };

    std::vector<FocusCandidate> candidates;
    for (const Task &task : input.tasks) {
        if (!task.id() || task.status() == TaskStatus::completed || task.status() == TaskStatus::archived)
            continue;
        const FocusContext context = categoryContext(task.categoryId());
        const std::optional<Instant> &date = task.plannedDate() ? task.plannedDate() : task.routineDate();
        // The task's own activity wins, then that of its category, and finally the day it was
        // created, so a task nobody has worked on still ages.
        std::optional<Instant> lastWorked = lookup(input.taskLastActivity, task.id());
        if (!lastWorked)
            lastWorked = lookup(input.categoryLastActivity, task.categoryId());
        // Task priorities 1, 2 and 3 map to these bases; values outside that range are pulled to
        // the nearest end before indexing.
        static constexpr qint64 bases[] = {45, 70, 100};
        const qint64 base = bases[std::clamp<qint64>(task.priority(), 1, 3) - 1];
        const FocusSignals scored = _signals(today, date, task.estimatedMinutes(), base,
                                               lastWorked.value_or(_dateOnly(task.createdAt())), context.priority, false);
        candidates.emplace_back(FocusCandidateFields{
            .kind = FocusCandidateKind::task,
            .id = *task.id(),
            .title = task.title(),
            .contextLabel = context.label,
            .contextPriority = context.priority,
            .score = scored.score,
            .reason = scored.reason,
            .task = task,
        });
    }

    for (const Routine &routine : input.routines) {
        if (!routine.id() || routine.isArchived())
            continue;
        const FocusContext context = categoryContext(routine.categoryId());
        const std::optional<Instant> activity = lookup(input.routineLastActivity, routine.id());
        const std::optional<Instant> completion = lookup(input.routineLastCompletion, routine.id());
        // Ticking a routine off counts as work just like timed activity: the later of the two is
        // taken, or whichever one exists.
        std::optional<Instant> lastWorked = activity && completion
                                                ? (completion->isAfter(*activity) ? completion : activity)
                                                : (activity ? activity : completion);
        if (!lastWorked)
            lastWorked = lookup(input.categoryLastActivity, routine.categoryId());
        // With neither date nor estimate, routines run on fixed inputs: urgency 35, effort 45 and
        // base 60. They differ in score by staleness and context priority.
        const FocusSignals scored = _signals(today, std::nullopt, std::nullopt, 60,
                                               lastWorked.value_or(_dateOnly(routine.createdAt())), context.priority,
                                               true);
        candidates.emplace_back(FocusCandidateFields{
            .kind = FocusCandidateKind::routine,
            .id = *routine.id(),
            .title = routine.title(),
            .contextLabel = context.label,
            .contextPriority = context.priority,
            .score = scored.score,
            .reason = scored.reason,
            .routine = routine,
        });
    }

    if (const CreatorWorkspace *workspace = input.creatorWorkspace) {
        for (const CreatorContentIdea &idea : workspace->ideas()) {
            if (!idea.id() || idea.status() == CreatorContentStatus::completed ||
                idea.status() == CreatorContentStatus::published)
                continue;
            const FocusContext context = _platformContext(ideaPlatforms(*workspace, *idea.id()));
            const qint64 base = idea.status() == CreatorContentStatus::production ? 86
                                : idea.status() == CreatorContentStatus::planned  ? 68
                                                                                  : 45;
            Instant lastWorked = idea.createdAt();
            // A live entry for this idea takes precedence over recorded activity, so an idea being
            // worked on now doesn't look neglected. Without either, its creation time stands.
            if (workspace->liveEntry() && workspace->liveEntry()->ideaId() == *idea.id())
                lastWorked = workspace->liveEntry()->endedAt();
            else if (const auto activity = workspace->ideaLastActivity().find(*idea.id());
                     activity != workspace->ideaLastActivity().end())
                lastWorked = activity->second;
            const FocusSignals scored = _signals(today, idea.plannedDate(), std::nullopt, base, _dateOnly(lastWorked),
                                                   context.priority, false);
            candidates.emplace_back(FocusCandidateFields{
                .kind = FocusCandidateKind::contentIdea,
                .id = *idea.id(),
                .title = idea.title(),
                .contextLabel = context.label,
                .contextPriority = context.priority,
                .score = scored.score,
                .reason = scored.reason,
                .idea = idea,
            });
        }
    }

    // Equal scores are ordered by title without regard to case. If the titles match too, the
    // stable sort keeps insertion order: tasks, then routines, then ideas.
    std::stable_sort(candidates.begin(), candidates.end(), [](const FocusCandidate &a, const FocusCandidate &b) {
        if (a.score() != b.score())
            return a.score() > b.score();
        return compareLowered(a.title(), b.title()) < 0;
    });
    return candidates;
}

} // namespace orvel
