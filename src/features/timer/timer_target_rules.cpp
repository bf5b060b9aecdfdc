/*
 * Sorts the timer's possible targets into groups for the picker, with free functions that keep no
 * state and return new vectors. One membership test, which files ideas under creatorTask, drives
 * both the counts and the group lists. A list is filtered by the search first, then narrowed to
 * one group and sorted, and for the creator group gathered under ideas. That last step also needs
 * the unfiltered list, so that a to-do still finds its idea when the search has dropped the idea
 * itself.
 */
#include "features/timer/timer_target_rules.h"

#include <algorithm>
#include <map>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// An idea and its to-dos get the same key: idea 42 and a to-do with ideaId 42 both give "42".
QString groupKeyOf(const TimerRecordTarget &target)
{
    if (target.type == TimerRecordType::creatorIdea)
        return QString::number(target.id);
    return target.ideaId ? QString::number(*target.ideaId) : u"none"_s;
}

} // namespace

bool matchesTimerTargetGroup(const TimerRecordTarget &target, TimerRecordType group)
{
    return target.type == group
           || (group == TimerRecordType::creatorTask && target.type == TimerRecordType::creatorIdea);
}

std::vector<TimerRecordTarget> filterTimerTargets(const std::vector<TimerRecordTarget> &targets, const QString &search)
{
    // Trimmed first, so a search of blanks only counts as empty and lets every target through.
    const QString query = search.trimmed().toLower();
    std::vector<TimerRecordTarget> passed;
    for (const TimerRecordTarget &target : targets)
        if (query.isEmpty() || target.title.toLower().contains(query) || target.contextLabel.toLower().contains(query))
            passed.push_back(target);
    return passed;
}

std::vector<TimerTargetGroupCount> timerTargetGroupCounts(const std::vector<TimerRecordTarget> &targets)
{
    std::vector<TimerTargetGroupCount> counts;
    for (const TimerRecordType group : kTimerTargetGroups) {
        // An idea is counted under creatorTask: 2 ideas and 3 to-dos give that group a count of 5.
        const auto count = std::ranges::count_if(
            targets, [group](const TimerRecordTarget &target) { return matchesTimerTargetGroup(target, group); });
        if (count > 0)
            counts.push_back({group, int(count)});
    }
    return counts;
}

std::vector<TimerRecordTarget> timerTargetsOfGroup(const std::vector<TimerRecordTarget> &targets, TimerRecordType group)
{
    std::vector<TimerRecordTarget> listed;
    for (const TimerRecordTarget &target : targets)
        if (matchesTimerTargetGroup(target, group))
            listed.push_back(target);
    const bool byIdea = group == TimerRecordType::creatorTask;
    std::ranges::stable_sort(listed, [byIdea](const TimerRecordTarget &a, const TimerRecordTarget &b) {
        if (byIdea) {
            // The title decides only when the context labels are equal apart from case.
            const int context = QString::compare(a.contextLabel.toLower(), b.contextLabel.toLower());
            if (context != 0)
                return context < 0;
        }
        return a.title.toLower() < b.title.toLower();
    });
    return listed;
}

std::vector<CreatorContentGroup> creatorContentGroups(const std::vector<TimerRecordTarget> &all,
                                                      const std::vector<TimerRecordTarget> &listed)
{
    // The pointers refer to elements of `all`, which stays unchanged during the call. With a
    // repeated id, emplace keeps the first idea.
    std::map<qint64, const TimerRecordTarget *> ideas;
    for (const TimerRecordTarget &target : all)
        if (target.type == TimerRecordType::creatorIdea)
            ideas.emplace(target.id, &target);

    std::vector<CreatorContentGroup> groups;
    // The returned reference holds only until the next call, since emplace_back may move the
    // groups in memory.
    const auto groupFor = [&groups](const QString &key) -> CreatorContentGroup & {
        for (CreatorContentGroup &group : groups)
            if (group.key == key)
                return group;
        return groups.emplace_back(CreatorContentGroup{.key = key});
    };
    for (const TimerRecordTarget &target : listed) {
        // A listed idea without listed to-dos still creates its group here, with an empty task
        // list.
        CreatorContentGroup &group = groupFor(groupKeyOf(target));
        if (target.type == TimerRecordType::creatorTask)
            group.tasks.push_back(target);
    }
    for (CreatorContentGroup &group : groups) {
        // "none" does not parse as a number, so its group skips the lookup and takes its title
        // from the first to-do's context label, or the fixed text when that is empty.
        bool isNumber = false;
        const qint64 ideaId = group.key.toLongLong(&isNumber);
        if (const auto found = isNumber ? ideas.find(ideaId) : ideas.end(); found != ideas.end()) {
            group.idea = *found->second;
            group.title = found->second->title;
        } else if (!group.tasks.empty() && !group.tasks.front().contextLabel.isEmpty()) {
            group.title = group.tasks.front().contextLabel;
        } else {
            group.title = u"Bağlı içerik yok"_s;
        }
    }
    // Stable, so ideas with equal titles keep the order in which they were first met.
    std::ranges::stable_sort(groups, [](const CreatorContentGroup &a, const CreatorContentGroup &b) {
        return a.title.toLower() < b.title.toLower();
    });
    return groups;
}

} // namespace orvel
