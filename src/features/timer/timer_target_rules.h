#pragma once

#include "domain/models/timer_record_target.h"

#include <QString>
#include <optional>
#include <vector>

namespace orvel {

// The groups of the target picker's overview, in their order; an idea belongs to the creator
// group with its to-dos.
inline constexpr TimerRecordType kTimerTargetGroups[] = {TimerRecordType::task, TimerRecordType::routine,
                                                         TimerRecordType::category, TimerRecordType::creatorTask,
                                                         TimerRecordType::creatorPlatform};

struct TimerTargetGroupCount {
    TimerRecordType group;
    int count;
};

// One content idea with its open to-dos inside the creator group. `idea` is missing when the
// to-dos name an idea that is not offered (or none at all).
struct CreatorContentGroup {
    QString key{}; // the idea's id, "none" for to-dos without an idea
    QString title{};
    std::optional<TimerRecordTarget> idea{};
    std::vector<TimerRecordTarget> tasks{};
};

// Whether `target` is listed in `group`.
bool matchesTimerTargetGroup(const TimerRecordTarget &target, TimerRecordType group);
// The targets whose title or context label contains the trimmed query; the case is folded the
// locale-independent way (I gives i, never ı), so "ışık" does not find "IŞIK".
std::vector<TimerRecordTarget> filterTimerTargets(const std::vector<TimerRecordTarget> &targets, const QString &search);
// The overview's groups that hold at least one of `targets`.
std::vector<TimerTargetGroupCount> timerTargetGroupCounts(const std::vector<TimerRecordTarget> &targets);
// The targets of one group in the order they are listed: by title, the creator group by idea
// (context label) and then by title.
std::vector<TimerRecordTarget> timerTargetsOfGroup(const std::vector<TimerRecordTarget> &targets, TimerRecordType group);
// The creator group's listed targets (in `timerTargetsOfGroup` order) gathered under their ideas,
// sorted by the idea's title; `all` is the whole unfiltered list the ideas are looked up in.
std::vector<CreatorContentGroup> creatorContentGroups(const std::vector<TimerRecordTarget> &all,
                                                      const std::vector<TimerRecordTarget> &listed);

} // namespace orvel
