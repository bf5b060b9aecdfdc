/*
 * Maps a budget entry to and from its database row and makes edited copies. Reading fills gaps
 * with defaults where a column allows it, and writing produces the columns without the id. A copy
 * starts from all present fields, so whatever the change set cannot name is carried over.
 */
#include "domain/models/budget_entry.h"

#include "core/utils/nullable.h"
#include "domain/models/row_codec.h"

using namespace Qt::StringLiterals;

namespace orvel {

BudgetEntry BudgetEntry::fromDatabaseMap(const SqlRow &row)
{
    // An unknown type code reads as an expense instead of failing, and saving that entry again
    // stores the expense code.
    return BudgetEntry({
        .id = row.optionalInteger(u"id"_s),
        .type = fromCode<BudgetEntryType>(row.text(u"entry_type"_s)).value_or(BudgetEntryType::expense),
        .title = row.text(u"title"_s),
        .amountMinor = readTruncatedInteger(row, u"amount_minor"_s),
        .category = readTextOr(row, u"category"_s, QString()),
        .entryDate = readInstant(row, u"entry_date"_s),
        .note = readTextOr(row, u"note"_s, QString()),
        .createdAt = readInstant(row, u"created_at"_s),
    });
}

BudgetEntry BudgetEntry::copyWith(const BudgetEntryChanges &changes) const
{
    BudgetEntryFields f = _f;
    // An unset id means keep, so a copy can gain or replace an id but not lose it.
    if (changes.id)
        f.id = changes.id;
    f.title = changed(changes.title, f.title);
    f.category = changed(changes.category, f.category);
    f.note = changed(changes.note, f.note);
    return BudgetEntry(std::move(f));
}

SqlRow BudgetEntry::toDatabaseMap() const
{
    // The id is left out, so a caller that updates a row has to select it separately.
    return SqlRow{
        {u"entry_type"_s, toCode(_f.type)},
        {u"title"_s, _f.title},
        {u"amount_minor"_s, _f.amountMinor},
        {u"category"_s, _f.category},
        {u"entry_date"_s, instantValue(_f.entryDate)},
        {u"note"_s, _f.note},
        {u"created_at"_s, _f.createdAt.toIsoString()},
    };
}

} // namespace orvel
