/*
 * Models a budget entry as a value: a plain struct carries the data, and a class around it offers
 * read access only. An edit goes through copyWith, which returns a new entry and leaves the old
 * one as it was. Type, amount and dates are not in the change set, so altering them means building
 * an entry from new fields.
 */
#pragma once

#include "core/database/sqlite/sql_value.h"
#include "core/utils/instant.h"
#include "domain/models/budget_entry_type.h"

#include <QString>
#include <optional>

namespace orvel {

struct BudgetEntryFields {
    // Empty until the entry has a database row; toDatabaseMap does not write it.
    std::optional<qint64> id{};
    BudgetEntryType type = BudgetEntryType::expense;
    QString title{};
    // An integer count of minor units, so adding amounts brings no floating-point rounding.
    qint64 amountMinor = 0;
    QString category{}; // free text, not a planner category
    Instant entryDate{}; // the editors give it the local midnight of the chosen day
    QString note{};
    Instant createdAt{};
    bool operator==(const BudgetEntryFields &other) const = default;
};

// Unset keeps the field.
struct BudgetEntryChanges {
    // Sets or replaces the id; it cannot clear one.
    std::optional<qint64> id{};
    std::optional<QString> title{};
    std::optional<QString> category{};
    std::optional<QString> note{};
};

// An income or expense of the budget.
class BudgetEntry {
public:
    explicit BudgetEntry(BudgetEntryFields fields) : _f(std::move(fields)) {}

    static BudgetEntry fromDatabaseMap(const SqlRow &row);
    SqlRow toDatabaseMap() const;
    BudgetEntry copyWith(const BudgetEntryChanges &changes) const;

    const std::optional<qint64> &id() const { return _f.id; }
    BudgetEntryType type() const { return _f.type; }
    const QString &title() const { return _f.title; }
    qint64 amountMinor() const { return _f.amountMinor; }
    const QString &category() const { return _f.category; }
    const Instant &entryDate() const { return _f.entryDate; }
    const QString &note() const { return _f.note; }
    const Instant &createdAt() const { return _f.createdAt; }

    // Compares every field, the id included, so an entry before insert differs from the same entry
    // once it has its id.
    bool operator==(const BudgetEntry &other) const = default;

private:
    BudgetEntryFields _f;
};

} // namespace orvel
