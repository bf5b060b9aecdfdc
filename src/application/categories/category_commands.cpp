/*
 * Checks category changes and runs them on the category repository. The public methods share one
 * pattern: refuse bad arguments with a validation failure, then pass a store action and a
 * follow-up to executeRepositoryCommand. The follow-up invalidates the category views, and create
 * alone also reports a usage event. The repository and invalidator are held by reference and must
 * outlive the object.
 */
#include "application/categories/category_commands.h"

#include "application/common/command_executor.h"
#include "core/utils/text.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// An absent id passes, because both the id and the parent are optional.
bool belowOne(const std::optional<qint64> &id) { return id && *id < 1; }

} // namespace

CategoryCommands::CategoryCommands(CategoryRepository &categories, CategoryCommandInvalidator &invalidator,
                                   UsageTelemetryCallback usageTelemetry)
    : _categories(categories), _invalidator(invalidator), _usageTelemetry(std::move(usageTelemetry))
{
}

// The first failing check decides the answer: name, ids, sort order, then priority. A category
// with a blank name and priority 9 is therefore refused for its name.
CommandResult<Category> CategoryCommands::create(const Category &category)
{
    const QString name = trimUnicode(category.name());
    if (name.isEmpty())
        return validationFailure<Category>(u"category_name_required"_s, u"Kategori adı boş olamaz."_s);
    if (belowOne(category.id()) || belowOne(category.parentId()))
        return CommandFailure<Category>{_invalidId()};
    // Refuses NaN and both infinities; NaN compares false with every number, so it has no place in
    // an ordering.
    if (!std::isfinite(category.sortOrder()))
        return validationFailure<Category>(u"invalid_category_sort_order"_s, u"Kategori sırası geçersiz."_s);
    if (const auto failed = _invalidPriority(category.priority()))
        return CommandFailure<Category>{*failed};
    // Only the name is replaced by its trimmed form; the other fields go to the store as given.
    const Category named = category.copyWith({.name = name});
    return executeRepositoryCommand<Category>([&] { return _categories.create(named); }, u"category_create_failed"_s,
                                              [&](const Category &) {
                                                  _invalidator.invalidateCategoryData();
                                                  // Skipped when no callback was given. It comes after
                                                  // the invalidation, so an error there leaves the
                                                  // event unreported.
                                                  if (_usageTelemetry)
                                                      _usageTelemetry(u"category_created"_s);
                                              });
}

CommandResult<void> CategoryCommands::move(qint64 categoryId, std::optional<qint64> parentId,
                                           std::optional<qint64> beforeId)
{
    if (categoryId < 1 || belowOne(parentId) || belowOne(beforeId))
        return CommandFailure<void>{_invalidId()};
    // An absent optional does not equal any id, so leaving out the parent or the sibling passes.
    // Only the given ids are compared: moving 4 under 4 is refused, but a parent that is a
    // descendant of 4 cannot be recognised here, as the tree is not read.
    if (parentId == categoryId || beforeId == categoryId)
        return validationFailure<void>(u"invalid_category_move"_s, u"Kategori kendisinin altına veya önüne taşınamaz."_s);
    return executeRepositoryCommand<void>([&] { _categories.move(categoryId, parentId, beforeId); },
                                          u"category_move_failed"_s, [&] { _invalidator.invalidateCategoryData(); });
}

CommandResult<void> CategoryCommands::updatePriority(qint64 categoryId, qint64 priority)
{
    if (categoryId < 1)
        return CommandFailure<void>{_invalidId()};
    // Applies the same range check as create, so both ways of setting a priority accept the same
    // values.
    if (const auto failed = _invalidPriority(priority))
        return CommandFailure<void>{*failed};
    return executeRepositoryCommand<void>([&] { _categories.updatePriority(categoryId, priority); },
                                          u"category_priority_failed"_s, [&] { _invalidator.invalidateCategoryData(); });
}

CommandResult<void> CategoryCommands::deleteCategory(qint64 categoryId)
{
    // Uses the same code as _invalidId but a message of its own.
    if (categoryId < 1)
        return validationFailure<void>(u"invalid_category_id"_s, u"Kategori bulunamadı."_s);
    return executeRepositoryCommand<void>([&] { _categories.deleteCategory(categoryId); },
                                          u"category_delete_failed"_s, [&] { _invalidator.invalidateCategoryData(); });
}

ApplicationFailure CategoryCommands::_invalidId()
{
    return validationRefusal(u"invalid_category_id"_s, u"Kategori kimliği geçersiz."_s);
}

// Both ends are allowed: 1 and 5 pass, 0 and 6 are refused. An empty result means the priority is
// valid.
std::optional<ApplicationFailure> CategoryCommands::_invalidPriority(qint64 priority)
{
    if (priority < 1 || priority > 5)
        return validationRefusal(u"invalid_category_priority"_s, u"Kategori önceliği 1 ile 5 arasında olmalıdır."_s);
    return std::nullopt;
}

} // namespace orvel
