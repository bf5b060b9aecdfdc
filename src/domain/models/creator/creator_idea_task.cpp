/*
 * Maps the blocks of an idea's document between rows and fields, makes changed copies and defines
 * their order. The rule that a table belongs only to an uncompleted paragraph is checked when a
 * block is built, so reading and copyWith are both subject to it, and again before writing.
 */
#include "domain/models/creator/creator_idea_task.h"

#include "core/errors/errors.h"
#include "core/utils/date_key.h"
#include "core/utils/text.h"
#include "core/utils/total_order.h"
#include "domain/models/row_codec.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace orvel {

namespace {

void checkTable(bool hasTable, CreatorIdeaBlockType type, bool isCompleted)
{
    if (hasTable && (type != CreatorIdeaBlockType::paragraph || isCompleted))
        throw FormatError(u"Tablo yalnız tamamlanmamış paragraf bloğunda saklanabilir."_s);
}

CreatorIdeaBlockType readBlockType(const SqlValue &value)
{
    // Anything but a paragraph, and no text at all, is a to-do item.
    const std::optional<CreatorIdeaBlockType> type =
        value.isText() ? fromCode<CreatorIdeaBlockType>(value.toText()) : std::nullopt;
    return type.value_or(CreatorIdeaBlockType::todo);
}

// Null gives the default of 3, and a fraction is cut towards zero, so 2.9 becomes 2.
qint64 readPriority(const SqlValue &value)
{
    if (value.isNull())
        return 3;
    return value.isInteger() ? value.toInteger() : qint64(std::trunc(value.toReal(u"priority"_s)));
}

// A value that is not text, or is blank, means no date; surrounding blanks are trimmed before the
// date key is parsed.
std::optional<Instant> readPlannedDate(const SqlValue &value)
{
    if (!value.isText() || isBlank(value.toText()))
        return std::nullopt;
    return parseDateKey(trimEcma(value.toText()));
}

} // namespace

CreatorIdeaTask::CreatorIdeaTask(CreatorIdeaTaskFields fields) : _f(std::move(fields))
{
    // Reads _f because the parameter has already been moved from.
    checkTable(_f.table.has_value(), _f.blockType, _f.isCompleted);
}

CreatorIdeaTask CreatorIdeaTask::fromDatabaseMap(const SqlRow &row)
{
    std::optional<DocumentTable> table = DocumentTable::fromDatabaseValue(row.value(u"table_data"_s));
    const CreatorIdeaBlockType blockType = readBlockType(row.value(u"block_type"_s));
    const bool isCompleted = readFlag(row, u"is_completed"_s, false);
    // The constructor checks this too, but doing it here reports a misplaced table before the
    // remaining columns are read.
    checkTable(table.has_value(), blockType, isCompleted);
    // Kept in a local because it is used twice below: as the title, and as the text the stored
    // format is read against. Moving it into the title would leave the format an empty text.
    const QString title = row.text(u"title"_s);
    return CreatorIdeaTask({
        .id = row.optionalInteger(u"id"_s),
        .syncId = row.optionalText(u"sync_id"_s),
        .ideaId = row.integer(u"idea_id"_s),
        .parentId = row.optionalInteger(u"parent_id"_s),
        .title = title,
        .isCompleted = isCompleted,
        .sortOrder = row.real(u"sort_order"_s),
        .createdAt = readInstant(row, u"created_at"_s),
        .blockType = blockType,
        .priority = readPriority(row.value(u"priority"_s)),
        .plannedDate = readPlannedDate(row.value(u"planned_date"_s)),
        .textFormat =
            DocumentTextFormat::fromDatabaseValue(row.value(u"text_format"_s), title, row.value(u"text_style"_s)),
        .table = std::move(table),
    });
}

SqlRow CreatorIdeaTask::toDatabaseMap() const
{
    // The format depends on the title's text, so the pair is checked before anything is written.
    _f.textFormat.validateForText(_f.title);
    checkTable(_f.table.has_value(), _f.blockType, _f.isCompleted);
    // Leaves out the id and sync id. The style goes into a column of its own, taken from the same
    // format as text_format so that the two agree.
    return SqlRow{
        {u"idea_id"_s, _f.ideaId},
        {u"parent_id"_s, _f.parentId},
        {u"title"_s, _f.title},
        {u"text_format"_s, _f.textFormat.toDatabaseValue()},
        {u"text_style"_s, _f.textFormat.style().toDatabaseValue()},
        {u"table_data"_s, _f.table ? _f.table->toDatabaseValue() : SqlValue()},
        {u"is_completed"_s, flagValue(_f.isCompleted)},
        {u"sort_order"_s, _f.sortOrder},
        {u"created_at"_s, _f.createdAt.toIsoString()},
        {u"block_type"_s, toCode(_f.blockType)},
        {u"priority"_s, _f.priority},
        {u"planned_date"_s, dayValue(_f.plannedDate)},
    };
}

CreatorIdeaTask CreatorIdeaTask::copyWith(const CreatorIdeaTaskChanges &changes) const
{
    CreatorIdeaTaskFields f = _f;
    // A different id means another row, so the old sync id must not go with it. An unset or equal
    // id keeps the sync id.
    if (changes.id && changes.id != _f.id) {
        f.id = changes.id;
        f.syncId.reset();
    }
    if (changes.title) {
        // Carries the format over from the old title to the new one. It needs both texts, so it
        // reads the old one from _f.
        f.textFormat = _f.textFormat.rebaseText(_f.title, *changes.title);
        f.title = *changes.title;
    }
    f.isCompleted = changed(changes.isCompleted, f.isCompleted);
    f.sortOrder = changed(changes.sortOrder, f.sortOrder);
    f.priority = changed(changes.priority, f.priority);
    f.plannedDate = changes.plannedDate.applyTo(f.plannedDate);
    // The constructor checks the table rule again, so marking a block with a table as completed
    // throws here.
    return CreatorIdeaTask(std::move(f));
}

// Orders by sort order, then blocks with a sync id before those without, then by sync id, then by
// local id. Later keys matter only when the earlier ones tie.
int compareCreatorIdeaTaskOrder(const CreatorIdeaTask &a, const CreatorIdeaTask &b)
{
    if (const int bySortOrder = compareTotalOrder(a.sortOrder(), b.sortOrder()))
        return bySortOrder;
    // An empty sync id counts as none.
    const bool aSynced = a.syncId() && !a.syncId()->isEmpty();
    const bool bSynced = b.syncId() && !b.syncId()->isEmpty();
    if (aSynced != bSynced)
        return aSynced ? -1 : 1;
    // Both flags are equal at this point, so both sync ids exist and can be dereferenced.
    if (aSynced) {
        if (const int bySyncId = QString::compare(*a.syncId(), *b.syncId(), Qt::CaseSensitive))
            return bySyncId < 0 ? -1 : 1;
    }
    // A missing id counts as 0, so two blocks without ids that tie on all else compare as equal.
    const qint64 aId = a.id().value_or(0);
    const qint64 bId = b.id().value_or(0);
    // Compared rather than subtracted, since a 64-bit difference could overflow or lose its sign
    // when narrowed to int.
    return aId < bId ? -1 : (aId > bId ? 1 : 0);
}

} // namespace orvel
