/*
 * Checks and stores platforms, their goals, and the links between devices, platforms and ideas.
 * Each command validates first and returns the failure without touching the repository. Platform
 * and goal rules are shared by create and update, and differ only in whether an id is required.
 * Accepted input goes through _run, which invalidates creator data and reports usage on success.
 */
#include "application/creator/creator_commands.h"

#include "application/creator/creator_commands_run.h"
#include "core/utils/text.h"

using namespace Qt::StringLiterals;

namespace orvel {

CommandResult<CreatorPlatform> CreatorCommands::createPlatform(const CreatorPlatform &platform)
{
    // A new platform needs no id, so the flag is false; an id that happens to be set is not
    // checked, yet is still passed on.
    if (const Check failed = _validatePlatform(platform, false))
        return _invalid<CreatorPlatform>(*failed);
    const CreatorPlatform normalized = _normalizedPlatform(platform);
    return _run<CreatorPlatform>([&] { return _repository.createPlatform(normalized); },
                                 u"creator_platform_create_failed"_s);
}

CommandResult<void> CreatorCommands::updatePlatform(const CreatorPlatform &platform)
{
    // An update must name an existing record, so here the id is required and must be at least 1.
    if (const Check failed = _validatePlatform(platform, true))
        return _invalid<void>(*failed);
    const CreatorPlatform normalized = _normalizedPlatform(platform);
    return _run<void>([&] { _repository.updatePlatform(normalized); }, u"creator_platform_update_failed"_s);
}

CommandResult<void> CreatorCommands::deletePlatform(qint64 platformId)
{
    if (platformId < 1)
        return _invalid<void>(_invalidIdFailure(u"Platform"_s));
    return _run<void>([&] { _repository.deletePlatform(platformId); }, u"creator_platform_delete_failed"_s);
}

CommandResult<void> CreatorCommands::replaceDeviceIdeaLinks(qint64 deviceId, const std::set<qint64> &ideaIds)
{
    // The set holds the linked ideas and the device is the owner, so each label must stay beside
    // its own ids or the failure would name the wrong thing.
    if (const Check failed = _validateLinkIds(ideaIds, u"İçerik fikri"_s, deviceId, u"Cihaz"_s))
        return _invalid<void>(*failed);
    return _run<void>([&] { _repository.replaceDeviceIdeaLinks(deviceId, ideaIds); },
                      u"creator_device_idea_links_failed"_s);
}

CommandResult<void> CreatorCommands::replacePlatformIdeaLinks(const std::set<qint64> &ideaIds, qint64 platformId)
{
    if (const Check failed = _validateLinkIds(ideaIds, u"İçerik fikri"_s, platformId, u"Platform"_s))
        return _invalid<void>(*failed);
    // The repository takes the platform first here, the reverse of this method's own order; the
    // device link call below keeps the set first.
    return _run<void>([&] { _repository.replacePlatformIdeaLinks(platformId, ideaIds); },
                      u"creator_platform_idea_links_failed"_s);
}

CommandResult<void> CreatorCommands::replacePlatformDeviceLinks(const std::set<qint64> &deviceIds, qint64 platformId)
{
    if (const Check failed = _validateLinkIds(deviceIds, u"Cihaz"_s, platformId, u"Platform"_s))
        return _invalid<void>(*failed);
    return _run<void>([&] { _repository.replacePlatformDeviceLinks(deviceIds, platformId); },
                      u"creator_platform_device_links_failed"_s);
}

CommandResult<CreatorPlatformGoal> CreatorCommands::createPlatformGoal(const CreatorPlatformGoal &goal)
{
    if (const Check failed = _validateGoal(goal, false))
        return _invalid<CreatorPlatformGoal>(*failed);
    // copyWith replaces the name alone, so no list of fields has to be kept up to date as in
    // _normalizedPlatform.
    const CreatorPlatformGoal named = goal.copyWith({.name = trimUnicode(goal.name())});
    return _run<CreatorPlatformGoal>([&] { return _repository.createPlatformGoal(named); },
                                     u"creator_platform_goal_create_failed"_s);
}

CommandResult<void> CreatorCommands::updatePlatformGoal(const CreatorPlatformGoal &goal)
{
    if (const Check failed = _validateGoal(goal, true))
        return _invalid<void>(*failed);
    const CreatorPlatformGoal named = goal.copyWith({.name = trimUnicode(goal.name())});
    return _run<void>([&] { _repository.updatePlatformGoal(named); }, u"creator_platform_goal_update_failed"_s);
}

CommandResult<void> CreatorCommands::deletePlatformGoal(qint64 goalId)
{
    if (goalId < 1)
        return _invalid<void>(_invalidIdFailure(u"Platform hedefi"_s));
    return _run<void>([&] { _repository.deletePlatformGoal(goalId); }, u"creator_platform_goal_delete_failed"_s);
}

CommandResult<void> CreatorCommands::adjustPlatformGoalManualProgress(qint64 delta, qint64 goalId)
{
    if (goalId < 1)
        return _invalid<void>(_invalidIdFailure(u"Platform hedefi"_s));
    // A zero change is refused, while a negative one is accepted and lowers the progress. The size
    // of the change is not checked against the goal's current progress here.
    if (delta == 0)
        return _invalid<void>(
            _validationFailure(u"creator_goal_delta_required"_s, u"Hedef ilerleme değişimi sıfır olamaz."_s));
    // Both arguments are qint64, so swapping delta and goalId would still compile and would adjust
    // the wrong goal.
    return _run<void>([&] { _repository.adjustPlatformGoalManualProgress(delta, goalId); },
                      u"creator_platform_goal_progress_failed"_s);
}

// Copies a platform with its name trimmed, for create and update alike. A field missing from this
// list, such as syncId, would be reset to its default before the write.
CreatorPlatform CreatorCommands::_normalizedPlatform(const CreatorPlatform &platform)
{
    return CreatorPlatform({.id = platform.id(),
                            .syncId = platform.syncId(),
                            .name = trimUnicode(platform.name()),
                            .createdAt = platform.createdAt(),
                            .priority = platform.priority()});
}

// Returns the first failure found, or nullopt when the platform may be stored. The order of checks
// decides which message the user sees if several fields are wrong: id, then name, then priority.
CreatorCommands::Check CreatorCommands::_validatePlatform(const CreatorPlatform &platform, bool idRequired)
{
    if (idRequired && (!platform.id() || *platform.id() < 1))
        return _invalidIdFailure(u"Platform"_s);
    if (const Check failed = _validateName(platform.name(), u"Platform"_s))
        return failed;
    if (platform.priority() < 1 || platform.priority() > 5)
        return _validationFailure(u"invalid_creator_platform_priority"_s,
                                  u"Platform önceliği 1 ile 5 arasında olmalıdır."_s);
    return std::nullopt;
}

// Checks ids before the name and the numbers, and returns the first failure. The platform id is
// needed even for a new goal, since a goal belongs to a platform.
CreatorCommands::Check CreatorCommands::_validateGoal(const CreatorPlatformGoal &goal, bool idRequired)
{
    if (idRequired && (!goal.id() || *goal.id() < 1))
        return _invalidIdFailure(u"Platform hedefi"_s);
    if (goal.platformId() < 1)
        return _invalidIdFailure(u"Platform"_s);
    // A goal may have no routine; only an id that is present is checked.
    if (goal.routineId() && *goal.routineId() < 1)
        return _invalidIdFailure(u"Rutin"_s);
    if (const Check failed = _validateName(goal.name(), u"Hedef"_s))
        return failed;
    // The smallest accepted pair is a target of 1 with progress 0. Progress may exceed the target:
    // 12 of 10 passes, while -1 of 10 does not.
    if (goal.targetCount() < 1 || goal.manualProgress() < 0)
        return _validationFailure(u"invalid_creator_platform_goal"_s,
                                  u"Hedef sayısı pozitif, mevcut ilerleme negatif olmamalıdır."_s);
    return std::nullopt;
}

// Checks both sides of a link replacement, the owner first. An empty set is valid, so the
// repository can be asked to replace the links with none. For the set -2, 4, 9 the first id is -2,
// so the whole set is refused.
CreatorCommands::Check CreatorCommands::_validateLinkIds(const std::set<qint64> &linkedIds, const QString &linkedLabel,
                                                         qint64 ownerId, const QString &ownerLabel)
{
    if (ownerId < 1)
        return _invalidIdFailure(ownerLabel);
    // A set is ordered, so its first id is its smallest.
    if (!linkedIds.empty() && *linkedIds.begin() < 1)
        return _invalidIdFailure(linkedLabel);
    return std::nullopt;
}

} // namespace orvel
