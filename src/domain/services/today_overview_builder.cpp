/*
 * Filters tasks, ideas and routines into the lists of the today page and sorts each by its own
 * comparator. Everything is measured against one local day taken from the input's clock value, so
 * all lists agree on what today is. The lists may overlap: a task planned for today or earlier is
 * also among the open tasks. Comparators return negative, zero or positive, and sorted() turns
 * that into a stable sort, so full ties keep input order.
 */
#include "domain/services/today_overview_builder.h"

#include "domain/services/category_index.h"

#include <algorithm>

namespace orvel {

namespace {

// A record without an id never counts as open, and tasks generated from or tied to a routine are
// left to the routine list.
bool isOpen(const Task &task)
{
    return task.id() && !task.routineId() && task.status() != TaskStatus::completed &&
           task.status() != TaskStatus::archived;
}

bool isOpen(const CreatorContentIdea &idea)
{
    return idea.id() && idea.status() != CreatorContentStatus::completed &&
           idea.status() != CreatorContentStatus::published;
}

// The date's own year, month and day are today's.
bool sameDate(const std::optional<Instant> &date, const QDate &today) { return date && date->date() == today; }

// The local midnight of the date's own year, month and day is before today's.
bool isBeforeDate(const std::optional<Instant> &date, const Instant &today)
{
    return date && localMidnight(date->date()).isBefore(today);
}

int compareNumbers(double a, double b) { return a < b ? -1 : (b < a ? 1 : 0); }

int compareTodayTasks(const Task &a, const Task &b)
{
    if (a.isPrioritized() != b.isPrioritized())
        return a.isPrioritized() ? -1 : 1;
    if (const int bySortOrder = compareNumbers(a.sortOrder(), b.sortOrder()))
        return bySortOrder;
    return compareLowered(a.title(), b.title());
}

// Both tasks must have a planned date, which is read without a check; the overdue filter
// guarantees it. Dates compare as full instants, so the earlier time on the same day comes first.
int compareOverdueTasks(const Task &a, const Task &b)
{
    if (a.isPrioritized() != b.isPrioritized())
        return a.isPrioritized() ? -1 : 1;
    if (const int byDate = a.plannedDate()->compareTo(*b.plannedDate()))
        return byDate;
    return compareTodayTasks(a, b);
}

// Like overdue tasks, these ideas must have a planned date, since it is dereferenced directly.
int compareOverdueIdeas(const CreatorContentIdea &a, const CreatorContentIdea &b)
{
    if (a.isCritical() != b.isCritical())
        return a.isCritical() ? -1 : 1;
    if (const int byDate = a.plannedDate()->compareTo(*b.plannedDate()))
        return byDate;
    return compareLowered(a.title(), b.title());
}

int compareUpcomingIdeas(const CreatorContentIdea &a, const CreatorContentIdea &b)
{
    // Only the local day counts here, not the hour, so a critical idea planned for the evening
    // comes before an ordinary one planned for that morning.
    const QDate left = a.plannedDate()->toLocal().date();
    const QDate right = b.plannedDate()->toLocal().date();
    if (left != right)
        return left < right ? -1 : 1;
    if (a.isCritical() != b.isCritical())
        return a.isCritical() ? -1 : 1;
    if (const int byTitle = compareLowered(a.title(), b.title()))
        return byTitle;
    return compareNumbers(double(a.id().value_or(0)), double(b.id().value_or(0)));
}

// Takes the records by value, so callers can move a list in and get it back sorted without copying
// its elements up front.
template <class Record, class Compare>
std::vector<Record> sorted(std::vector<Record> records, Compare compare)
{
    std::stable_sort(records.begin(), records.end(),
                     [&](const Record &a, const Record &b) { return compare(a, b) < 0; });
    return records;
}

} // namespace

TodayOverview buildTodayOverview(const TodayOverviewInput &input)
{
    const QDate day = input.now.toLocal().date();
    const Instant today = localMidnight(day);
    // Eight calendar days from today's midnight: today and the seven days after it,
    // whatever clock changes fall in between.
    const Instant upcomingEnd = localMidnight(day.addDays(8));

    std::vector<Task> open;
    std::vector<Task> todayTasks;
    std::vector<Task> overdueTasks;
    for (const Task &task : input.tasks) {
        if (!isOpen(task))
            continue;
        open.push_back(task);
        if (sameDate(task.plannedDate(), day))
            todayTasks.push_back(task);
        // Both sides are midnights, so a task planned for earlier today is not overdue.
        if (isBeforeDate(task.plannedDate(), today))
            overdueTasks.push_back(task);
    }

    std::vector<CreatorContentIdea> overdueIdeas;
    std::vector<CreatorContentIdea> upcomingIdeas;
    for (const CreatorContentIdea &idea : input.ideas) {
        if (!isOpen(idea))
            continue;
        if (isBeforeDate(idea.plannedDate(), today))
            overdueIdeas.push_back(idea);
        if (idea.plannedDate()) {
            const Instant plannedDay = localMidnight(idea.plannedDate()->toLocal().date());
            // If today is the 10th, upcomingEnd is midnight on the 18th: an idea planned for the
            // 17th is included and one for the 18th is not.
            if (!plannedDay.isBefore(today) && plannedDay.isBefore(upcomingEnd))
                upcomingIdeas.push_back(idea);
        }
    }

    std::vector<Routine> dueRoutines;
    for (const Routine &routine : input.routines) {
        if (!routine.id() || routine.isArchived() || !routine.isDueOn(today))
            continue;
        const qint64 seconds = valueOr(input.todayDurationSeconds, *routine.id());
        const qint64 completions = valueOr(input.todayCompletionCounts, *routine.id());
        // The routine decides for itself whether today's seconds and completions are enough; only
        // unfinished ones stay in the list.
        if (!routine.isCompleteForDate(today, seconds, completions))
            dueRoutines.push_back(routine);
    }

    std::optional<Task> currentFocus;
    // Unlike isOpen(), this test does not reject a task tied to a routine, so such a task can be
    // the current focus.
    if (input.currentFocus && input.currentFocus->id() && input.currentFocus->status() != TaskStatus::completed &&
        input.currentFocus->status() != TaskStatus::archived)
        currentFocus = *input.currentFocus;

    return TodayOverview({
        .currentFocus = std::move(currentFocus),
        .openTasks = sorted(std::move(open),
                            [&](const Task &a, const Task &b) {
                                const bool aToday = sameDate(a.plannedDate(), day);
                                // Tasks planned for today come before all others, even prioritized
                                // ones; priority, sort order and title decide only within each
                                // half.
                                if (aToday != sameDate(b.plannedDate(), day))
                                    return aToday ? -1 : 1;
                                return compareTodayTasks(a, b);
                            }),
        .dueRoutines = sorted(std::move(dueRoutines),
                              [](const Routine &a, const Routine &b) { return compareLowered(a.title(), b.title()); }),
        .todayTasks = sorted(std::move(todayTasks), compareTodayTasks),
        .overdueTasks = sorted(std::move(overdueTasks), compareOverdueTasks),
        .overdueIdeas = sorted(std::move(overdueIdeas), compareOverdueIdeas),
        .upcomingIdeas = sorted(std::move(upcomingIdeas), compareUpcomingIdeas),
    });
}

} // namespace orvel
