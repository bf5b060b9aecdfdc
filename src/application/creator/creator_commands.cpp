/*
 * Checks changes to ideas, their blocks and their time entries, then forwards them to the
 * repository. Each command returns at its first invalid argument, before any repository call.
 * Titles, and the planned dates of blocks, are normalized in a copy after the checks pass, so the
 * caller's object stays unchanged. Most commands finish through _run, passing the idea id when
 * they have one so that its detail is refreshed too; deleting a time entry supplies its own
 * success step because it affects one more group of views.
 */
#include "application/creator/creator_commands.h"

#include "application/creator/creator_commands_run.h"
#include "core/utils/text.h"

#include <QSet>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {

CreatorCommands::CreatorCommands(CreatorRepository &repository, CreatorCommandInvalidator &invalidator,
                                 UsageTelemetryCallback usageTelemetry)
    : _repository(repository), _invalidator(invalidator), _usageTelemetry(std::move(usageTelemetry))
{
}

CommandResult<CreatorContentIdea> CreatorCommands::createIdea(const CreatorContentIdea &idea,
                                                              const std::optional<CreatorCustomFieldEdits> &customFields)
{
    if (const Check failed = _validateName(idea.title(), u"İçerik fikri"_s))
        return _invalid<CreatorContentIdea>(*failed);
    // The name check only looks at a trimmed form and returns no text, so the title is trimmed
    // again here for storing.
    const CreatorContentIdea named = idea.copyWith({.title = trimUnicode(idea.title())});
    // No idea id is passed to _run, so the refresh after a creation names no particular idea.
    return _run<CreatorContentIdea>([&] { return _repository.createIdea(named, customFields); },
                                    u"creator_idea_create_failed"_s);
}

CommandResult<CreatorContentIdea>
CreatorCommands::createIdeaWithDevice(const CreatorContentIdea &idea, qint64 deviceId,
                                      const std::optional<CreatorCustomFieldEdits> &customFields)
{
    if (const Check failed = _validateName(idea.title(), u"İçerik fikri"_s))
        return _invalid<CreatorContentIdea>(*failed);
    // The title is checked first, so a blank title together with a bad device id reports the
    // title.
    if (deviceId < 1)
        return _invalid<CreatorContentIdea>(_invalidIdFailure(u"Cihaz"_s));
    const CreatorContentIdea named = idea.copyWith({.title = trimUnicode(idea.title())});
    // Idea and device go to the store in a single call, under the same failure code as createIdea,
    // so a caller cannot tell the two commands apart by code.
    return _run<CreatorContentIdea>([&] { return _repository.createIdeaWithDevice(named, customFields, deviceId); },
                                    u"creator_idea_create_failed"_s);
}

CommandResult<void> CreatorCommands::deleteIdea(qint64 ideaId)
{
    if (ideaId < 1)
        return _invalid<void>(_invalidIdFailure(u"İçerik fikri"_s));
    return _run<void>([&] { _repository.deleteIdea(ideaId); }, u"creator_idea_delete_failed"_s, ideaId);
}

CommandResult<CreatorIdeaTask> CreatorCommands::createIdeaTask(const CreatorIdeaTask &block)
{
    // A block to be created must not carry an id yet, whereas updateIdeaTask requires one; both
    // need the idea it belongs to.
    if (block.id() || block.ideaId() < 1)
        return _invalid<CreatorIdeaTask>(_invalidIdFailure(u"İçerik yapılacağı"_s));
    // No parent is valid, but a parent id of 0 is refused and does not stand for "none".
    if (!_optionalIdIsValid(block.parentId()))
        return _invalid<CreatorIdeaTask>(_invalidIdFailure(u"Üst içerik yapılacağı"_s));
    if (const Check failed = _validateIdeaTask(block))
        return _invalid<CreatorIdeaTask>(*failed);
    // Normalizing comes after validation, which is possible because the name check does its own
    // trimming.
    const CreatorIdeaTask normalized = _normalizedIdeaTask(block);
    return _run<CreatorIdeaTask>([&] { return _repository.createIdeaTask(normalized); },
                                 u"creator_idea_task_create_failed"_s, block.ideaId());
}

CommandResult<void> CreatorCommands::updateIdeaTask(const CreatorIdeaTask &block)
{
    if (!block.id() || *block.id() < 1 || block.ideaId() < 1)
        return _invalid<void>(_invalidIdFailure(u"İçerik yapılacağı"_s));
    if (!_optionalIdIsValid(block.parentId()))
        return _invalid<void>(_invalidIdFailure(u"Üst içerik yapılacağı"_s));
    if (const Check failed = _validateIdeaTask(block))
        return _invalid<void>(*failed);
    const CreatorIdeaTask normalized = _normalizedIdeaTask(block);
    return _run<void>([&] { _repository.updateIdeaTask(normalized); }, u"creator_idea_task_update_failed"_s,
                      block.ideaId());
}

CommandResult<void> CreatorCommands::deleteIdeaTask(qint64 blockId, qint64 ideaId)
{
    if (ideaId < 1)
        return _invalid<void>(_invalidIdFailure(u"İçerik fikri"_s));
    if (blockId < 1)
        return _invalid<void>(_invalidIdFailure(u"İçerik yapılacağı"_s));
    // Both ids are qint64, so the compiler would not notice them swapped; the block comes first
    // and the idea second.
    return _run<void>([&] { _repository.deleteIdeaTask(blockId, ideaId); }, u"creator_idea_task_delete_failed"_s,
                      ideaId);
}

CommandResult<void> CreatorCommands::reorderIdeaTasks(const std::vector<qint64> &previousIds, qint64 ideaId,
                                                      const std::vector<qint64> &orderedIds,
                                                      std::optional<qint64> parentId)
{
    if (ideaId < 1)
        return _invalid<void>(_invalidIdFailure(u"İçerik fikri"_s));
    if (!_optionalIdIsValid(parentId))
        return _invalid<void>(_invalidIdFailure(u"Üst içerik yapılacağı"_s));
    // any_of is false for an empty list, so emptiness needs its own test. The previous order is
    // passed on without these checks.
    if (orderedIds.empty() || std::any_of(orderedIds.begin(), orderedIds.end(), [](qint64 id) { return id < 1; }))
        return _invalid<void>(_invalidIdFailure(u"İçerik yapılacağı"_s));
    // A set keeps one of each id, so {4, 7, 4} gives 2 against 3 and is refused.
    if (QSet<qint64>(orderedIds.begin(), orderedIds.end()).size() != qsizetype(orderedIds.size()))
        return _invalid<void>(_validationFailure(u"duplicate_creator_idea_task_id"_s,
                                                 u"Sıralama listesinde aynı madde birden fazla olamaz."_s));
    return _run<void>([&] { _repository.reorderIdeaTasks(previousIds, ideaId, orderedIds, parentId); },
                      u"creator_idea_task_reorder_failed"_s, ideaId);
}

CommandResult<void> CreatorCommands::deleteTimeEntry(qint64 entryId, qint64 ideaId)
{
    if (ideaId < 1)
        return _invalid<void>(_invalidIdFailure(u"İçerik fikri"_s));
    if (entryId < 1)
        return _invalid<void>(_invalidIdFailure(u"Süre kaydı"_s));
    // This calls the executor directly because _run has no step for the time history, which must
    // be refreshed as well once an entry is gone.
    return executeRepositoryCommand<void>([&] { _repository.deleteTimeEntry(entryId, ideaId); },
                                          u"creator_time_entry_delete_failed"_s, [&] {
                                              _invalidator.invalidateCreatorData(ideaId);
                                              _invalidator.invalidateCreatorTimeHistory();
                                              _reportUsage();
                                          });
}

void CreatorCommands::_reportUsage() const
{
    // The callback may be empty, and calling an empty std::function would throw after the change
    // was already stored.
    if (_usageTelemetry)
        _usageTelemetry(u"creator_used"_s);
}

ApplicationFailure CreatorCommands::_validationFailure(const QString &code, const QString &message)
{
    return validationRefusal(code, message);
}

ApplicationFailure CreatorCommands::_invalidIdFailure(const QString &label)
{
    // The label leads the sentence, as in "Cihaz kimliği pozitif olmalıdır.", while the code stays
    // the same for every kind of id.
    return _validationFailure(u"invalid_creator_id"_s, label + u" kimliği pozitif olmalıdır."_s);
}

CreatorCommands::Check CreatorCommands::_validateName(const QString &name, const QString &label)
{
    if (!trimUnicode(name).isEmpty())
        return std::nullopt;
    return _validationFailure(u"creator_name_required"_s, label + u" adı boş olamaz."_s);
}

std::optional<Instant> CreatorCommands::_dateOnly(const std::optional<Instant> &date)
{
    // A time such as 14:30 moves back to the start of the same local day, and a missing date stays
    // missing.
    return date ? std::optional<Instant>(startOfLocalDay(*date)) : std::nullopt;
}

CreatorIdeaTask CreatorCommands::_normalizedIdeaTask(const CreatorIdeaTask &block)
{
    return block.copyWith({.title = trimUnicode(block.title()), .plannedDate = _dateOnly(block.plannedDate())});
}

CreatorCommands::Check CreatorCommands::_validateIdeaTask(const CreatorIdeaTask &block)
{
    // The order decides which message appears when several rules are broken: name, then priority,
    // then completion.
    if (const Check failed = _validateName(block.title(), u"İçerik yapılacağı"_s))
        return failed;
    // Both ends are allowed, so 1 and 5 pass while 0 and 6 are refused.
    if (block.priority() < 1 || block.priority() > 5)
        return _validationFailure(u"invalid_creator_idea_task_priority"_s,
                                  u"Madde önceliği 1 ile 5 arasında olmalıdır."_s);
    if (block.blockType() != CreatorIdeaBlockType::todo && block.isCompleted())
        return _validationFailure(u"invalid_creator_paragraph_completion"_s, u"Paragraf bloğu tamamlanmış olamaz."_s);
    return std::nullopt;
}

} // namespace orvel
