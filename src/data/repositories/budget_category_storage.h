#pragma once

#include "core/utils/instant.h"

#include <QString>

namespace orvel {

class SqlConnection;

// The table `budget_categories` keeps the names of the categories that budget entries and
// subscriptions use, one per lower-case key. These run on the caller's open transaction.

// The key of a category name: trimmed and in lower case by the Unicode mapping of any
// locale, so "Çay", " çay " and "ÇAY" share one key.
QString normalizeBudgetCategory(const QString &name);

// Adds a row for the category unless its key has one already; a blank category has none.
// `now` stamps a new row.
void ensureBudgetCategory(SqlConnection &transaction, const QString &category, const Instant &now);

// Sets `newName` as the category of every entry and subscription whose category, trimmed and
// folded the Turkish way, is `oldName`'s.
void renameBudgetCategoryUses(SqlConnection &transaction, const QString &oldName, const QString &newName);

// Renames the category, whatever the letter case of its uses, in the entries, the
// subscriptions and the category rows; creates the row of the new name when the old one
// had none.
void renameStoredBudgetCategory(SqlConnection &transaction, const QString &oldName, const QString &newName,
                                const Instant &now);

} // namespace orvel
