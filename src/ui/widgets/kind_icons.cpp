/*
 * Gives the icon for a kind of record, for five separate kind enums. Each enum has its own
 * constant table of kind and icon pairs, and its own iconOf overload that finds the row with
 * entryFor and returns the icon in it.
 */
#include "ui/widgets/kind_icons.h"

#include "core/utils/enum_table.h"
#include "domain/models/focus/focus_candidate.h"
#include "domain/models/focus/focus_chain_entry.h"
#include "domain/models/focus/today_focus_group.h"
#include "domain/models/focus/today_focus_time.h"
#include "domain/models/timer_target_type.h"

namespace orvel {
namespace {

// One row type serves all the tables, yet each table accepts only the kinds of its own enum, since
// scoped enums do not convert into one another.
template <class Kind>
struct KindIcon {
    Kind value;
    OrvelIcon icon;
};

constexpr KindIcon<FocusCandidateKind> kCandidateIcons[] = {
    {FocusCandidateKind::task, OrvelIcon::checkBox},
    {FocusCandidateKind::routine, OrvelIcon::flame},
    {FocusCandidateKind::contentIdea, OrvelIcon::lightBulb},
};

// A task and a creatorTask share the check box here, so the icon alone does not tell them apart.
constexpr KindIcon<FocusChainTargetKind> kChainTargetIcons[] = {
    {FocusChainTargetKind::task, OrvelIcon::checkBox},
    {FocusChainTargetKind::routine, OrvelIcon::flame},
    {FocusChainTargetKind::category, OrvelIcon::folder},
    {FocusChainTargetKind::contentIdea, OrvelIcon::lightBulb},
    {FocusChainTargetKind::creatorTask, OrvelIcon::checkBox},
};

constexpr KindIcon<TodayFocusGroupKind> kTodayGroupIcons[] = {
    {TodayFocusGroupKind::category, OrvelIcon::folder},
    {TodayFocusGroupKind::platform, OrvelIcon::globe},
    {TodayFocusGroupKind::unassigned, OrvelIcon::inventory},
};

constexpr KindIcon<TodayFocusTimeKind> kTodayTimeIcons[] = {
    {TodayFocusTimeKind::category, OrvelIcon::folder},
    {TodayFocusTimeKind::task, OrvelIcon::checkBox},
    {TodayFocusTimeKind::routine, OrvelIcon::flame},
    {TodayFocusTimeKind::creator, OrvelIcon::lightBulb},
    {TodayFocusTimeKind::platform, OrvelIcon::globe},
};

// The same word can have another icon here than in the tables above: task is a checklist instead
// of a check box, and creatorTask has notes.
constexpr KindIcon<TimerTargetType> kTimerTargetIcons[] = {
    {TimerTargetType::task, OrvelIcon::checklist},
    {TimerTargetType::routine, OrvelIcon::flame},
    {TimerTargetType::category, OrvelIcon::folder},
    {TimerTargetType::creatorIdea, OrvelIcon::lightBulb},
    {TimerTargetType::creatorTask, OrvelIcon::notes},
    {TimerTargetType::creatorPlatform, OrvelIcon::globe},
};

} // namespace

// The type of the argument selects the table, so a kind added to one of the enums needs a row in
// that enum's table.
OrvelIcon iconOf(FocusCandidateKind kind) { return entryFor(kCandidateIcons, kind).icon; }
OrvelIcon iconOf(FocusChainTargetKind kind) { return entryFor(kChainTargetIcons, kind).icon; }
OrvelIcon iconOf(TodayFocusGroupKind kind) { return entryFor(kTodayGroupIcons, kind).icon; }
OrvelIcon iconOf(TodayFocusTimeKind kind) { return entryFor(kTodayTimeIcons, kind).icon; }
OrvelIcon iconOf(TimerTargetType kind) { return entryFor(kTimerTargetIcons, kind).icon; }

} // namespace orvel
