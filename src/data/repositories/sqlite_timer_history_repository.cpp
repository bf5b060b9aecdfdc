/*
 * Lists, edits, trashes and restores time records that live in one table per record type. Reads
 * build one UNION ALL statement from the per-type SELECTs, with the filter repeated inside each
 * term, and turn the rows into entries. Writes pass through two shared steps: _insertRecord
 * resolves the target afresh and reads the new row back, and _deleteRecord removes a row only if
 * it still matches the entry the caller holds. Replacing, trashing and restoring combine an insert
 * and a delete in one transaction, so a throw from either step must leave the transaction
 * uncommitted. Trash rows hold JSON, so most of their filtering happens in memory.
 */
#include "data/repositories/sqlite_timer_history_repository.h"

#include "core/database/handle/app_database.h"
#include "core/errors/errors.h"
#include "core/utils/text.h"
#include "data/repositories/timer_history_rows.h"
#include "domain/models/row_codec.h"
#include "domain/services/platform_seconds_allocation.h"

#include <QStringList>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

const QString kChangedElsewhere = u"Süre kaydı başka bir işlemle değişmiş veya kaldırılmış; işlem uygulanmadı."_s;
// Ids come from separate tables and can coincide, so the record type is the final tie-breaker. The
// cursor condition in conditionsOf compares the same three columns in the same order; changing one
// without the other would make pages skip or repeat records.
const QString kNewestFirst = u" ORDER BY started_at DESC, id DESC, record_type DESC"_s;
// Rows read per round by listTrash, independent of the caller's limit because the filter may
// reject many of them.
constexpr int kTrashBatch = 200;

// Keeps 0 and negative values from reaching SQLite, where a negative LIMIT means no limit, and
// from becoming a huge number when listTrash converts to an unsigned type. So 0 becomes 1 and 5000
// becomes 2000.
qint64 clampedLimit(qint64 limit)
{
    return std::clamp<qint64>(limit, 1, 2000);
}

// The values in params stand in the order of the question marks in the text, so both must be
// extended together.
struct Conditions {
    QString where; // empty, or " WHERE ..." over the history columns
    std::vector<SqlValue> params;
};

Conditions conditionsOf(const TimerHistoryFilter &filter)
{
    QStringList terms;
    Conditions conditions;
    if (filter.recordType) {
        terms << u"record_type = ?"_s;
        conditions.params.emplace_back(toCode(*filter.recordType));
    }
    // The range selects records that overlap it, not only those inside it, and both comparisons
    // are strict. A record from 10:00 to 11:00 matches a range starting at 10:30 but not one
    // starting at 11:00.
    if (filter.rangeStart) {
        terms << u"ended_at > ?"_s;
        conditions.params.push_back(utcInstantValue(*filter.rangeStart));
    }
    if (filter.rangeEnd) {
        terms << u"started_at < ?"_s;
        conditions.params.push_back(utcInstantValue(*filter.rangeEnd));
    }
    const QString search = trimUnicode(filter.query);
    if (!search.isEmpty()) {
        // The user's "%" and "_" are text to find, not wildcards.
        terms << u"(title LIKE ? COLLATE NOCASE ESCAPE '\\' OR context_label LIKE ? COLLATE NOCASE ESCAPE '\\' "
                 "OR note LIKE ? COLLATE NOCASE ESCAPE '\\')"_s;
        // The same pattern is bound three times, once for each searched column.
        const QString pattern = u"%"_s + escapeLike(search) + u"%"_s;
        conditions.params.insert(conditions.params.end(), {pattern, pattern, pattern});
    }
    // The row comparison is lexicographic: an earlier start passes, an equal start needs a smaller
    // id, and an equal id needs a smaller record type. The cursor's own record is left out, so the
    // next page begins right after it.
    if (filter.cursor) {
        terms << u"(started_at, id, record_type) < (?, ?, ?)"_s;
        conditions.params.insert(conditions.params.end(), {filter.cursor->orderingText(), filter.cursor->id(),
                                                           filter.cursor->recordTypeValue()});
    }
    if (!terms.isEmpty())
        conditions.where = u" WHERE "_s + terms.join(u" AND "_s);
    return conditions;
}

// The platforms that have records, found along the (platform_id, started_at) index one
// step per platform.
std::vector<qint64> recordedPlatformIds(SqlConnection &db)
{
    std::vector<qint64> ids;
    // Starts at the smallest id and asks each time for the next larger one. For platforms 2, 5 and
    // 9 it yields 2, 5, 9 and then NULL, which ends the recursion and is filtered out at the end.
    // An empty table yields only the NULL, hence an empty list.
    for (const SqlRow &row : db.query(u"WITH RECURSIVE platforms(id) AS (SELECT MIN(platform_id) FROM platform_time_entries "
                                      "UNION ALL SELECT (SELECT MIN(platform_id) FROM platform_time_entries "
                                      "WHERE platform_id > platforms.id) FROM platforms WHERE platforms.id IS NOT NULL) "
                                      "SELECT id FROM platforms WHERE id IS NOT NULL"_s))
        ids.push_back(row.integer(u"id"_s));
    return ids;
}

// SQLite allows 500 terms in one compound SELECT; beyond this many platforms their
// records are read as one table.
constexpr std::size_t kMaxPlatformTerms = 64;

// One compound SELECT with the order and the limit on the whole: SQLite merges the terms,
// each read along its start index, and stops once the page is full, so a page costs about
// the same at the top and deep down. Platform records have no start index of their own,
// only (platform_id, started_at), so they are one term per platform.
std::vector<SqlRow> historyPage(SqlConnection &db, const TimerHistoryFilter &filter)
{
    const Conditions conditions = conditionsOf(filter);
    const QString &platformArm = timerHistoryArmFor(TimerRecordType::creatorPlatform);
    const std::vector<qint64> platforms = recordedPlatformIds(db);
    QStringList terms;
    std::vector<SqlValue> params;
    // Appends one SELECT together with its own copy of the filter values. The platform condition
    // is the last one in the text, so its value must follow the filter's values.
    const auto addTerm = [&](const QString &arm, const std::optional<qint64> &platform) {
        QString where = conditions.where;
        if (platform)
            where += (where.isEmpty() ? u" WHERE "_s : u" AND "_s) + u"target_id = ?"_s;
        terms << u"SELECT * FROM ("_s + arm + u")"_s + where;
        params.insert(params.end(), conditions.params.begin(), conditions.params.end());
        if (platform)
            params.emplace_back(*platform);
    };
    for (const QString &arm : timerHistoryArms()) {
        // Compares addresses, not text, so the branch relies on timerHistoryArms and
        // timerHistoryArmFor handing out the same string object. With three recorded platforms
        // this arm becomes three terms, with none it adds no term, and above the maximum it
        // becomes a single term without a platform condition.
        if (&arm == &platformArm && platforms.size() <= kMaxPlatformTerms) {
            for (const qint64 platform : platforms)
                addTerm(arm, platform);
        } else {
            addTerm(arm, std::nullopt);
        }
    }
    // The order and limit apply to the whole compound, so the limit's value comes after those of
    // all terms.
    params.emplace_back(clampedLimit(filter.limit));
    return db.query(terms.join(u" UNION ALL "_s) + kNewestFirst + u" LIMIT ?"_s, params);
}

// Splits the seconds over the linked platforms and writes the shares as JSON. The links enter with
// 0 seconds, and a link without a priority counts as priority 3.
QString attributionsJson(const std::vector<SqlRow> &platforms, qint64 seconds)
{
    std::vector<CreatorPlatformAttribution> linked;
    for (const SqlRow &row : platforms)
        linked.emplace_back(row.integer(u"platform_id"_s), row.text(u"name"_s),
                            row.optionalInteger(u"priority"_s).value_or(3), 0);
    Json list = Json::array();
    for (const CreatorPlatformAttribution &share : allocateDistinctPlatformSeconds(linked, seconds))
        list.push_back(share.toJson());
    return writeJson(list);
}

// Only the text is lowered here; the caller must pass a needle that is already lower case, as
// _matchesTrashFilter does.
bool containsFolded(const QString &text, const QString &needle)
{
    return text.toLower().contains(needle);
}

} // namespace

SqliteTimerHistoryRepository::SqliteTimerHistoryRepository(AppDatabase &database, Clock clock)
    : _database(database), _clock(std::move(clock))
{
}

std::vector<TimerHistoryEntry> SqliteTimerHistoryRepository::list(const TimerHistoryFilter &filter)
{
    return _database.read([&](SqlConnection &db) {
        std::vector<TimerHistoryEntry> entries;
        for (const SqlRow &row : historyPage(db, filter))
            entries.push_back(timerHistoryEntryFromRow(row));
        return entries;
    });
}

// Uses the strict range comparisons of list, so records that merely touch the span at either end
// are not overlaps. The excluded identity is removed after at most 50 rows were read, which lets
// an edited record be checked against the others without finding itself. Without an identity
// nothing is removed.
std::vector<TimerHistoryEntry> SqliteTimerHistoryRepository::findOverlaps(const Instant &startedAt,
                                                                          const Instant &endedAt,
                                                                          const std::optional<QString> &excludingIdentity)
{
    std::vector<TimerHistoryEntry> entries = list({.rangeStart = startedAt, .rangeEnd = endedAt, .limit = 50});
    std::erase_if(entries, [&](const TimerHistoryEntry &entry) { return entry.identity() == excludingIdentity; });
    return entries;
}

std::vector<TimerRecordTarget> SqliteTimerHistoryRepository::listTargets()
{
    return _database.read([&](SqlConnection &db) { return _targets.list(db); });
}

std::vector<TimerTrashEntry> SqliteTimerHistoryRepository::listTrash(const TimerHistoryFilter &filter)
{
    // The trash keeps records as JSON, so the filter runs on what was read, batch by batch.
    const std::size_t limit = std::size_t(clampedLimit(filter.limit));
    return _database.read([&](SqlConnection &db) {
        std::vector<TimerTrashEntry> entries;
        // For the trash, the cursor's ordering text is compared with the deletion time, not with
        // the start of the record.
        std::optional<std::pair<QString, qint64>> cursor;
        if (filter.cursor)
            cursor.emplace(filter.cursor->orderingText(), filter.cursor->id());
        // Goes on until enough entries passed the filter or the trash is exhausted. With a limit
        // of 50 and a first batch in which only 10 match, a second batch is read for the rest.
        while (entries.size() < limit) {
            std::vector<SqlValue> params;
            if (cursor)
                params = {cursor->first, cursor->second};
            params.emplace_back(kTrashBatch);
            const std::vector<SqlRow> rows = db.query(
                u"SELECT * FROM timer_entry_trash"_s + (cursor ? u" WHERE (deleted_at, id) < (?, ?)"_s : QString())
                    + u" ORDER BY deleted_at DESC, id DESC LIMIT ?"_s,
                params);
            if (rows.empty())
                break;
            // Moves to the last row read, whether or not it passes the filter. Rejected rows are
            // therefore not read again, and every round makes progress.
            cursor.emplace(rows.back().text(u"deleted_at"_s), rows.back().integer(u"id"_s));
            for (const SqlRow &row : rows) {
                TimerTrashEntry entry = timerTrashEntryFromRow(row);
                if (_matchesTrashFilter(entry, filter))
                    entries.push_back(std::move(entry));
                if (entries.size() == limit)
                    break;
            }
            // A batch that is not full was the last one, which saves another query that would
            // return nothing.
            if (rows.size() < std::size_t(kTrashBatch))
                break;
        }
        return entries;
    });
}

TimerHistoryEntry SqliteTimerHistoryRepository::create(const TimerRecordDraft &draft)
{
    // Validation needs no database, so a bad draft is refused before exclusive access is taken.
    _validateDraft(draft);
    return _database.exclusive([&](SqlConnection &db) {
        SqlTransaction transaction(db);
        TimerHistoryEntry entry = _insertRecord(db, draft);
        transaction.commit();
        return entry;
    });
}

// The draft may name a target of another type, in which case the new row goes into a different
// table than the old one. The returned entry is the one read back after the insert, so callers
// should go on with it and not with the existing entry.
TimerHistoryEntry SqliteTimerHistoryRepository::replace(const TimerHistoryEntry &existing, const TimerRecordDraft &draft)
{
    _validateDraft(draft);
    return _database.exclusive([&](SqlConnection &db) {
        SqlTransaction transaction(db);
        // Runs first so that a stale entry is refused before anything is inserted. If the insert
        // then throws, the commit is not reached and the old row stays.
        _deleteRecord(db, existing);
        TimerHistoryEntry entry = _insertRecord(db, draft);
        transaction.commit();
        return entry;
    });
}

void SqliteTimerHistoryRepository::moveToTrash(const TimerHistoryEntry &entry)
{
    const QString deletedAt = _clock().toUtc().toIsoString();
    _database.exclusive([&](SqlConnection &db) {
        SqlTransaction transaction(db);
        // The payload is made from the caller's entry before it is compared with the stored row.
        // That holds because _deleteRecord throws on a difference, which also undoes this insert;
        // only the title and context label may differ from the current ones.
        db.insert(u"timer_entry_trash"_s, {{u"record_type"_s, toCode(entry.recordType())},
                                           {u"payload_json"_s, writeJson(timerHistoryEntryToJson(entry))},
                                           {u"deleted_at"_s, deletedAt}});
        _deleteRecord(db, entry);
        transaction.commit();
    });
}

// Inserts the trashed record as a new row and then drops the trash row. If the target can no
// longer be resolved or its idea has changed, _insertRecord throws before the delete, and the
// record stays in the trash.
TimerHistoryEntry SqliteTimerHistoryRepository::restore(qint64 trashId)
{
    return _database.exclusive([&](SqlConnection &db) {
        SqlTransaction transaction(db);
        const std::vector<SqlRow> rows = db.query(u"SELECT * FROM timer_entry_trash WHERE id = ?"_s, {trashId});
        if (rows.empty())
            throw StateError(u"Silinen süre kaydı bulunamadı."_s);
        const TimerHistoryEntry trashed = timerTrashEntryFromRow(rows.front()).entry();
        // The target is resolved again: category, platform and attributions follow its
        // current state, not the trashed copy.
        const TimerRecordDraft draft{
            .target = {.type = trashed.recordType(),
                       .id = trashed.targetId(),
                       .title = trashed.title(),
                       .contextLabel = trashed.contextLabel(),
                       .categoryId = trashed.categoryId(),
                       .platformId = trashed.platformId(),
                       .ideaId = trashed.ideaId()},
            .startedAt = trashed.startedAt(),
            .endedAt = trashed.endedAt(),
            .durationSeconds = trashed.durationSeconds(),
            .note = trashed.note(),
            .source = TimerRecordSource::restored,
        };
        TimerHistoryEntry entry = _insertRecord(db, draft);
        db.execute(u"DELETE FROM timer_entry_trash WHERE id = ?"_s, {trashId});
        transaction.commit();
        return entry;
    });
}

void SqliteTimerHistoryRepository::permanentlyDelete(qint64 trashId)
{
    _database.exclusive(
        [&](SqlConnection &db) { db.execute(u"DELETE FROM timer_entry_trash WHERE id = ?"_s, {trashId}); });
}

void SqliteTimerHistoryRepository::emptyTrash()
{
    _database.exclusive([](SqlConnection &db) {
        SqlTransaction transaction(db);
        db.execute(u"DELETE FROM timer_entry_trash"_s);
        transaction.commit();
    });
}

// Checks only the draft's own values; whether the target exists is checked in _insertRecord. Equal
// start and end are refused. The upper bound is 365 * 86400 = 31536000 seconds, itself still
// allowed, and the note is measured before _insertRecord trims it.
void SqliteTimerHistoryRepository::_validateDraft(const TimerRecordDraft &draft)
{
    if (!draft.endedAt.isAfter(draft.startedAt))
        throw ArgumentError(u"Bitiş zamanı başlangıçtan sonra olmalı."_s);
    if (draft.durationSeconds < 1 || draft.durationSeconds > 31536000)
        throw ArgumentError(u"Süre 1 saniye ile 365 gün arasında olmalı."_s);
    if (draft.note.size() > 10000)
        throw ArgumentError(u"Not en fazla 10000 karakter olabilir."_s);
}

// Needs an open transaction from the caller. It resolves the target, fills the columns special to
// the record type, then the shared ones, and returns the row as the history shows it.
TimerHistoryEntry SqliteTimerHistoryRepository::_insertRecord(SqlConnection &db, const TimerRecordDraft &draft) const
{
    // From here on the ids, type and title are taken from the resolved target, not from the draft,
    // which may have been filled some time ago.
    const TimerRecordTarget target = _targets.requireVisible(db, draft.target.id, draft.target.type);
    const TimerRecordType type = target.type;
    const bool creator = type == TimerRecordType::creatorIdea || type == TimerRecordType::creatorTask;
    // A creator draft that names an idea must still agree with the target. If a task was chosen
    // under idea 4 and now belongs to idea 7, the record is refused instead of being booked on
    // idea 7. A draft without an idea skips the check.
    if (creator && draft.target.ideaId && draft.target.ideaId != target.ideaId)
        throw StateError(u"Seçilen Creator hedefinin bağlı içerik fikri değişmiş; kayıt uygulanmadı."_s);

    SqlRow row;
    switch (type) {
    case TimerRecordType::task:
        row = {{u"task_id"_s, target.id}, {u"category_id"_s, target.categoryId}, {u"platform_id"_s, target.platformId}};
        break;
    case TimerRecordType::routine:
        // The platform shares are worked out from the links at the moment of writing and stored
        // with the record, so they add no dependency on later link changes.
        row = {{u"routine_id"_s, target.id},
               {u"category_id"_s, target.categoryId},
               {u"platform_attributions"_s, _attributionsForRoutine(db, target.id, draft.durationSeconds)}};
        break;
    case TimerRecordType::category:
        row = {{u"category_id"_s, target.id}};
        break;
    case TimerRecordType::creatorPlatform:
        row = {{u"platform_id"_s, target.id}};
        break;
    case TimerRecordType::creatorIdea:
    case TimerRecordType::creatorTask: {
        // A target without an idea id of its own stands for the idea itself, so its id is used.
        const qint64 ideaId = target.ideaId.value_or(target.id);
        const std::vector<SqlRow> ideas =
            db.query(u"SELECT title FROM creator_content_ideas WHERE id = ?"_s, {ideaId});
        if (ideas.size() != 1)
            throw StateError(u"The content idea of a creator time record is missing."_s);
        // The idea and target titles are copied into the row as they are now. These snapshots are
        // part of the comparison in _sameDurableSnapshot, unlike the displayed title.
        row = {{u"target_type"_s, type == TimerRecordType::creatorTask ? u"task"_s : u"idea"_s},
               {u"target_id"_s, target.id},
               {u"idea_id"_s, ideaId},
               {u"category_id"_s, SqlValue()},
               {u"platform_attributions"_s, _attributionsForIdea(db, ideaId, draft.durationSeconds)},
               {u"idea_title_snapshot"_s, ideas.front().text(u"title"_s)},
               {u"target_title_snapshot"_s, target.title}};
        break;
    }
    }
    row.set(u"started_at"_s, utcInstantValue(draft.startedAt));
    row.set(u"ended_at"_s, utcInstantValue(draft.endedAt));
    row.set(u"duration_seconds"_s, draft.durationSeconds);
    row.set(u"note"_s, trimUnicode(draft.note));
    row.set(u"source"_s, toCode(draft.source));
    const qint64 id = db.insert(timerRecordTable(type), row);
    // Reads the row back through the history's own SELECT, so the caller gets the same shape as
    // from list. A row that the history would not show counts as a failed write, and the throw
    // keeps it from being committed.
    if (std::optional<TimerHistoryEntry> entry = _entryByIdentity(db, type, id))
        return *entry;
    throw StateError(u"The new time record is not listed in the timer history."_s);
}

// An id is unique only within its table, so the type chooses the SELECT and is matched as well.
std::optional<TimerHistoryEntry> SqliteTimerHistoryRepository::_entryByIdentity(SqlConnection &db, TimerRecordType type,
                                                                                qint64 id)
{
    const std::vector<SqlRow> rows =
        db.query(u"SELECT * FROM ("_s + timerHistoryArmFor(type) + u") WHERE record_type = ? AND id = ? LIMIT 1"_s,
                 {toCode(type), id});
    if (rows.empty())
        return std::nullopt;
    return timerHistoryEntryFromRow(rows.front());
}

// Call it inside the transaction that also holds the matching insert. It reloads the row and
// compares it with the caller's entry, so a record that was edited or removed since it was loaded
// is not deleted.
void SqliteTimerHistoryRepository::_deleteRecord(SqlConnection &db, const TimerHistoryEntry &entry)
{
    const std::optional<TimerHistoryEntry> stored = _entryByIdentity(db, entry.recordType(), entry.id());
    if (!stored || !_sameDurableSnapshot(*stored, entry))
        throw StateError(kChangedElsewhere);
    db.execute(u"DELETE FROM "_s + timerRecordTable(entry.recordType()) + u" WHERE id = ?"_s, {entry.id()});
    // Exactly one row must have gone; anything else is reported like a changed record, and the
    // caller's transaction is not committed.
    if (db.changes() != 1)
        throw StateError(kChangedElsewhere);
}

// Times are compared as moments, so the same instant in another representation is still equal. A
// new stored column has to be added here too, or a change to it would go unnoticed before a
// delete.
bool SqliteTimerHistoryRepository::_sameDurableSnapshot(const TimerHistoryEntry &stored, const TimerHistoryEntry &loaded)
{
    // Title and context label come from joined rows that change without the record changing.
    return stored.id() == loaded.id() && stored.syncId() == loaded.syncId()
        && stored.recordType() == loaded.recordType() && stored.targetId() == loaded.targetId()
        && stored.ideaId() == loaded.ideaId() && stored.startedAt().isAtSameMomentAs(loaded.startedAt())
        && stored.endedAt().isAtSameMomentAs(loaded.endedAt()) && stored.durationSeconds() == loaded.durationSeconds()
        && stored.categoryId() == loaded.categoryId() && stored.platformId() == loaded.platformId()
        && stored.platformAttributions() == loaded.platformAttributions()
        && stored.ideaTitleSnapshot() == loaded.ideaTitleSnapshot()
        && stored.targetTitleSnapshot() == loaded.targetTitleSnapshot() && stored.note() == loaded.note()
        && stored.source() == loaded.source();
}

QString SqliteTimerHistoryRepository::_attributionsForRoutine(SqlConnection &db, qint64 routineId, qint64 seconds)
{
    return _linkedPlatformAttributions(db, u"routine_platforms"_s, u"routine_id"_s, routineId, seconds);
}

QString SqliteTimerHistoryRepository::_attributionsForIdea(SqlConnection &db, qint64 ideaId, qint64 seconds)
{
    return _linkedPlatformAttributions(db, u"creator_platform_ideas"_s, u"idea_id"_s, ideaId, seconds);
}

// The link table and its owner column are literals of this file, never outside input.
QString SqliteTimerHistoryRepository::_linkedPlatformAttributions(SqlConnection &db, const QString &linkTable,
                                                                 const QString &ownerColumn, qint64 ownerId,
                                                                 qint64 seconds)
{
    // Table and column names cannot be bound as parameters, which is why they are joined into the
    // text; only the owner id is bound. Ordering by priority and then id gives the allocation the
    // same input order each time.
    const QString sql = u"SELECT platforms.id AS platform_id, platforms.name AS name, "
                        "platforms.priority AS priority FROM "_s
        + linkTable + u" links JOIN creator_platforms platforms ON platforms.id = links.platform_id WHERE links."_s
        + ownerColumn + u" = ? ORDER BY platforms.priority ASC, platforms.id ASC"_s;
    return attributionsJson(db.query(sql, {ownerId}), seconds);
}

// Applies to one trash entry the type, text and range conditions that conditionsOf expresses in
// SQL. The cursor is missing here because listTrash puts it into its query.
bool SqliteTimerHistoryRepository::_matchesTrashFilter(const TimerTrashEntry &trashed, const TimerHistoryFilter &filter)
{
    const TimerHistoryEntry &entry = trashed.entry();
    if (filter.recordType && *filter.recordType != entry.recordType())
        return false;
    const QString search = trimUnicode(filter.query).toLower();
    if (!search.isEmpty() && !containsFolded(entry.title(), search) && !containsFolded(entry.contextLabel(), search)
        && !containsFolded(entry.note(), search))
        return false;
    // Strict on both sides, as in the SQL filter: an entry that ends exactly at the start of the
    // range, or starts exactly at its end, does not match.
    if (filter.rangeStart && !entry.endedAt().isAfter(*filter.rangeStart))
        return false;
    if (filter.rangeEnd && !entry.startedAt().isBefore(*filter.rangeEnd))
        return false;
    return true;
}

} // namespace orvel
