/*
 * Makes a running session visible to code that reads stored time records, by returning copies with
 * the session added as if it had just ended. Each function handles its own kinds of target and
 * returns its input unchanged when the session is of another kind or there is none. Nothing is
 * saved here, so overlays must start from stored data each time; applying one to its own result
 * would add the session again.
 */
#include "domain/services/live_entry_overlays.h"

#include "domain/services/live_session.h"
#include "domain/services/platform_seconds_allocation.h"

using namespace Qt::StringLiterals;

namespace orvel {

namespace {

// Matching on one target type means a session lands in at most one of the task, routine and
// category entry lists.
std::optional<LiveSession> liveOn(const FocusTimerSnapshot &state, TimerTargetType type)
{
    std::optional<LiveSession> live = LiveSession::of(state);
    return live && live->targetType == type ? live : std::nullopt;
}

template <class Entry>
std::vector<Entry> appended(const std::vector<Entry> &entries, Entry entry)
{
    std::vector<Entry> result = entries;
    result.push_back(std::move(entry));
    return result;
}

} // namespace

std::map<qint64, qint64> categoryDirectTimeWithLiveTimer(const std::map<qint64, qint64> &secondsByCategory,
                                                         const FocusTimerSnapshot &state)
{
    const qint64 seconds = state.elapsedSeconds();
    if (!state.categoryIdAtStart() || seconds <= 0 || !state.targetType())
        return secondsByCategory;
    const TimerTargetType type = *state.targetType();
    // A routine that carries platform attributions is left out of direct category time, while a
    // task counts here even with a platform. Creator targets don't count.
    const bool counts = type == TimerTargetType::task || type == TimerTargetType::category ||
                        (type == TimerTargetType::routine && state.creatorPlatformAttributions().empty());
    if (!counts)
        return secondsByCategory;
    std::map<qint64, qint64> result = secondsByCategory;
    // A category with no stored time yet starts at zero here: 600 live seconds on an absent key
    // give 600, and on a stored 1200 give 1800.
    result[*state.categoryIdAtStart()] += seconds;
    return result;
}

std::vector<TimeEntry> taskEntriesWithLiveTimer(const std::vector<TimeEntry> &entries, const FocusTimerSnapshot &state)
{
    const std::optional<LiveSession> live = liveOn(state, TimerTargetType::task);
    if (!live)
        return entries;
    // Category and platform are those captured when the session began, so moving the task to
    // another category while the timer runs doesn't shift its time.
    return appended(entries, TimeEntry({
                                 .taskId = live->targetId,
                                 .startedAt = live->startedAt,
                                 .endedAt = live->endedAt,
                                 .durationSeconds = live->seconds,
                                 .categoryId = state.categoryIdAtStart(),
                                 .platformId = state.platformIdAtStart(),
                                 .note = QString(),
                                 .source = u"timer"_s,
                             }));
}

std::vector<RoutineTimeEntry> routineEntriesWithLiveTimer(const std::vector<RoutineTimeEntry> &entries,
                                                          const FocusTimerSnapshot &state)
{
    const std::optional<LiveSession> live = liveOn(state, TimerTargetType::routine);
    if (!live)
        return entries;
    // The session's seconds are divided over its platform attributions here, so the entry carries
    // shares worked out from the same duration it reports.
    return appended(entries,
                    RoutineTimeEntry({
                        .routineId = live->targetId,
                        .startedAt = live->startedAt,
                        .endedAt = live->endedAt,
                        .durationSeconds = live->seconds,
                        .categoryId = state.categoryIdAtStart(),
                        .platformAttributions =
                            allocateDistinctPlatformSeconds(state.creatorPlatformAttributions(), live->seconds),
                        .note = QString(),
                        .source = u"timer"_s,
                    }));
}

std::vector<CategoryTimeEntry> categoryEntriesWithLiveTimer(const std::vector<CategoryTimeEntry> &entries,
                                                            const FocusTimerSnapshot &state)
{
    const std::optional<LiveSession> live = liveOn(state, TimerTargetType::category);
    if (!live)
        return entries;
    // The category is the session's target itself, so the id comes from there and not from the
    // category captured at the start.
    return appended(entries, CategoryTimeEntry({
                                 .categoryId = live->targetId,
                                 .startedAt = live->startedAt,
                                 .endedAt = live->endedAt,
                                 .durationSeconds = live->seconds,
                                 .note = QString(),
                                 .source = u"timer"_s,
                             }));
}

CreatorWorkspace creatorWorkspaceWithLiveTimer(const CreatorWorkspace &workspace, const FocusTimerSnapshot &state)
{
    const std::optional<LiveSession> live = LiveSession::of(state);
    if (!live || !isCreatorTarget(live->targetType))
        return workspace;

    // Working on a copy of the fields leaves the caller's workspace as it was; a new one is built
    // from them at the end.
    CreatorWorkspaceFields fields = workspace.fields();
    // Time spent directly on a platform belongs to no idea, so it goes into the platform's records
    // and not into the live entry.
    if (live->targetType == TimerTargetType::creatorPlatform) {
        fields.todayPlatformTimeEntries.emplace_back(PlatformTimeEntryFields{
            .platformId = live->targetId,
            .startedAt = live->startedAt,
            .endedAt = live->endedAt,
            .durationSeconds = live->seconds,
            .note = QString(),
            .source = u"timer"_s,
        });
        // The entry list, the seconds and the entry count describe the same session and must
        // change together, or totals and counts would disagree with the list.
        fields.directPlatformSeconds[live->targetId] += live->seconds;
        fields.directPlatformEntryCounts[live->targetId] += 1;
        // Clears a live entry the workspace may already hold, since the one running session is now
        // shown as platform time.
        fields.liveEntry.reset();
        return CreatorWorkspace(std::move(fields));
    }

    // The live entry needs an idea to belong to; without one, the session is left out and the
    // workspace returned as it came.
    if (!state.creatorIdeaId())
        return workspace;
    // Replaces the live entry instead of adding to a list, so there is at most one.
    // FocusPrioritizer reads its idea id and end time to treat that idea as just worked on. For a
    // creator task the target id is the task's, while the idea id still names the idea it belongs
    // to.
    fields.liveEntry = CreatorTimeEntry({
        .targetKind = live->targetType == TimerTargetType::creatorTask ? CreatorTimeTarget::task : CreatorTimeTarget::idea,
        .targetId = live->targetId,
        .ideaId = *state.creatorIdeaId(),
        .startedAt = live->startedAt,
        .endedAt = live->endedAt,
        .durationSeconds = live->seconds,
        .platformAttributions = allocateDistinctPlatformSeconds(state.creatorPlatformAttributions(), live->seconds),
        .ideaTitleSnapshot = state.creatorIdeaTitleSnapshot().value_or(u"İçerik fikri"_s),
        .targetTitleSnapshot = state.targetTitle().value_or(u"İçerik çalışması"_s),
        .note = QString(),
        .source = u"timer"_s,
    });
    return CreatorWorkspace(std::move(fields));
}

} // namespace orvel
