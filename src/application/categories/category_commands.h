#pragma once

#include "application/categories/category_command_invalidator.h"
#include "application/common/command_result.h"
#include "application/common/usage_telemetry.h"
#include "domain/repositories/category_repository.h"

#include <optional>

namespace orvel {

// The one entry point through which screens change the category tree. Each operation
// checks its arguments without reading the database, runs one store operation, refreshes
// the category views and reports its usage event; it never throws.
class CategoryCommands {
public:
    CategoryCommands(CategoryRepository &categories, CategoryCommandInvalidator &invalidator,
                     UsageTelemetryCallback usageTelemetry = {});

    CommandResult<Category> create(const Category &category);
    CommandResult<void> move(qint64 categoryId, std::optional<qint64> parentId = std::nullopt,
                             std::optional<qint64> beforeId = std::nullopt);
    CommandResult<void> updatePriority(qint64 categoryId, qint64 priority);
    CommandResult<void> deleteCategory(qint64 categoryId);

private:
    static ApplicationFailure _invalidId();
    static std::optional<ApplicationFailure> _invalidPriority(qint64 priority);

    CategoryRepository &_categories;
    CategoryCommandInvalidator &_invalidator;
    UsageTelemetryCallback _usageTelemetry;
};

} // namespace orvel
