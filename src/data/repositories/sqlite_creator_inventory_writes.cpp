/*
 * Writes inventory devices and the categories they are sorted into. Saving an edited device is a
 * three-way merge between the record as loaded, as edited and as stored now, so edits made
 * elsewhere to other columns survive. Renaming and reordering categories likewise compare what the
 * user saw with what is stored and refuse to write over a newer state. Both also clear
 * package_seed, which turns a category that came with the package into the user's own. Deleting a
 * category records its sync id in the same transaction.
 */
#include "data/repositories/sqlite_creator_repository.h"

#include "core/database/handle/app_database.h"
#include "core/database/schema/creator_definition_deletion_memory.h"
#include "core/errors/errors.h"
#include "core/utils/text.h"
#include "data/repositories/creator_sql.h"
#include "data/repositories/sql_row_update.h"
#include "data/repositories/sqlite_creator_custom_field_store.h"
#include "data/repositories/stable_order.h"
#include "domain/models/creator/custom_fields/creator_custom_field_text.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Counted in Unicode code points after trimming, so a character that takes two UTF-16 units in a
// QString counts once.
constexpr qsizetype kMaxNameCodePoints = 500;

// Returns the trimmed name, or nothing when it is blank or too long. Callers store the returned
// text rather than their input and choose their own error message.
std::optional<QString> nameWithinLimit(const QString &name)
{
    const QString trimmed = trimUnicode(name);
    if (trimmed.isEmpty() || unicodeCodePointCount(trimmed) > kMaxNameCodePoints)
        return std::nullopt;
    return trimmed;
}

// Another category already holds the name in some letter case.
void ensureCategoryNameIsFree(SqlConnection &transaction, const QString &name, std::optional<qint64> ownId)
{
    // The category's own row is excluded so that a rename can change letter case alone, for
    // example "kamera" to "Kamera". A new category has no id yet, and 0 stands in for it.
    const auto rows = transaction.query(
        u"SELECT id FROM creator_device_categories WHERE name = ? COLLATE NOCASE AND id != ? LIMIT 1"_s,
        {name, ownId.value_or(0)});
    if (!rows.empty())
        throw StateError(u"Bu adda başka bir envanter kategorisi var. Farklı bir ad seçin."_s);
}

// Throws when the row is gone, so callers can use the result without checking it.
CreatorDevice readDevice(SqlConnection &transaction, qint64 id)
{
    const auto rows = transaction.query(u"SELECT * FROM creator_devices WHERE id=? LIMIT 1"_s, {id});
    if (rows.empty())
        throw StateError(u"Envanter kaydı artık mevcut değil."_s);
    return CreatorDevice::fromDatabaseMap(rows.front());
}

} // namespace

CreatorDevice SqliteCreatorRepository::createDevice(const CreatorDevice &device,
                                                    const std::optional<CreatorCustomFieldEdits> &customFields)
{
    return _database.exclusive([&](SqlConnection &db) {
        SqlTransaction transaction(db);
        const qint64 id = db.insert(u"creator_devices"_s, device.toDatabaseMap());
        SqliteCreatorCustomFieldStore::writeValuesInTransaction(db, customFields, CreatorCustomFieldScope::inventory,
                                                                id, true, _clock);
        transaction.commit();
        // Built from the argument and the new id instead of being read back, so a field added to
        // CreatorDevice must also be listed here to reach the caller.
        CreatorDeviceFields fields{.id = id,
                                   .name = device.name(),
                                   .dueDate = device.dueDate(),
                                   .receivedDate = device.receivedDate(),
                                   .categoryId = device.categoryId(),
                                   .createdAt = device.createdAt()};
        return CreatorDevice(std::move(fields));
    });
}

CreatorDevice SqliteCreatorRepository::saveDeviceMetadata(const std::optional<CreatorCustomFieldEdits> &customFields,
                                                          const CreatorDevice &updated, const CreatorDevice &loaded)
{
    return _database.exclusive([&](SqlConnection &db) {
        SqlTransaction transaction(db);
        // The loaded and the edited record must carry the same id, since the merge below compares
        // them column by column.
        if (!loaded.id() || updated.id() != loaded.id())
            throw ArgumentError(u"Envanter kayıt kimliği geçersiz."_s);
        const qint64 id = *loaded.id();
        const CreatorDevice current = readDevice(db, id);
        // An id alone does not prove that this is still the same record. The creation time must
        // agree across all three versions, compared as a moment so that the time zone it is
        // written in does not matter.
        if (!current.createdAt().isAtSameMomentAs(loaded.createdAt())
            || !updated.createdAt().isAtSameMomentAs(loaded.createdAt()))
            throw StateError(u"Kayıt kimliği değişti. Güncel kaydı yeniden açın."_s);
        const std::optional<QString> name = nameWithinLimit(updated.name());
        if (!name)
            throw ArgumentError(u"Kayıt adı 1–500 karakter olmalı."_s);
        const SqlRow base = loaded.toDatabaseMap();
        SqlRow wanted = updated.toDatabaseMap();
        // The trimmed name takes part in the merge, so the comparison uses exactly the text that
        // would be stored.
        wanted.set(u"name"_s, *name);
        const SqlRow stored = current.toDatabaseMap();
        SqlRow changes;
        // In the loop b is the value as loaded, w the wanted one and c the one stored now. With
        // "A" loaded and "B" wanted, a stored "A" is changed to "B", a stored "B" needs no write
        // and a stored "C" is a conflict. If the user left "A" alone, a stored "C" is kept.
        for (const QString &column : {u"name"_s, u"category_id"_s, u"due_date"_s, u"received_date"_s}) {
            const SqlValue &b = base.value(column);
            const SqlValue &w = wanted.value(column);
            const SqlValue &c = stored.value(column);
            if (b == w)
                continue;
            if (c != b && c != w)
                throw StateError(u"Envanter kaydı başka yerde değişti. Güncel kaydı yeniden açın."_s);
            if (w != c)
                changes.set(column, w);
        }
        // With no changed column the UPDATE is skipped, but the custom fields below are still
        // written.
        if (!changes.empty())
            updateRow(db, u"creator_devices"_s, changes, u"id=?"_s, {id});
        SqliteCreatorCustomFieldStore::writeValuesInTransaction(db, customFields, CreatorCustomFieldScope::inventory,
                                                                id, false, _clock);
        // Read after both writes, so the result also contains values that were changed elsewhere
        // and kept by the merge.
        CreatorDevice saved = readDevice(db, id);
        transaction.commit();
        return saved;
    });
}

void SqliteCreatorRepository::deleteDevice(qint64 deviceId)
{
    _database.exclusive([&](SqlConnection &db) { db.execute(u"DELETE FROM creator_devices WHERE id = ?"_s, {deviceId}); });
}

CreatorDeviceCategory SqliteCreatorRepository::createDeviceCategory(const CreatorDeviceCategory &category)
{
    return _database.exclusive([&](SqlConnection &db) {
        // Checked first, so the user reads why rather than the unique index's own words.
        ensureCategoryNameIsFree(db, category.name(), std::nullopt);
        // New categories go to the end, whatever sort order the argument carries: a highest key of
        // 4 gives 5, and an empty table gives 1.
        const double nextOrder =
            db.query(u"SELECT COALESCE(MAX(sort_order), 0) + 1 AS next_order FROM creator_device_categories"_s)
                .front()
                .real(u"next_order"_s);
        SqlRow row = category.toDatabaseMap();
        row.set(u"sort_order"_s, nextOrder);
        const qint64 id = db.insert(u"creator_device_categories"_s, row);
        return CreatorDeviceCategory::fromDatabaseMap(
            db.query(u"SELECT * FROM creator_device_categories WHERE id = ? LIMIT 1"_s, {id}).front());
    });
}

void SqliteCreatorRepository::renameDeviceCategory(const CreatorDeviceCategory &category, const QString &newName)
{
    const std::optional<QString> name = nameWithinLimit(newName);
    if (!name)
        throw ArgumentError(u"Kategori adı 1–500 karakter olmalı."_s);
    _database.exclusive([&](SqlConnection &db) {
        SqlTransaction transaction(db);
        const auto rows = category.id()
            ? db.query(u"SELECT sync_id, name FROM creator_device_categories WHERE id=? LIMIT 1"_s, {*category.id()})
            : std::vector<SqlRow>{};
        // The row must still have the sync id and the name the user saw. A category without an id
        // or a sync id cannot be matched and counts as changed.
        const bool unchanged = category.syncId() && rows.size() == 1
            && rows.front().optionalText(u"sync_id"_s) == category.syncId()
            && rows.front().optionalText(u"name"_s) == category.name();
        if (!unchanged)
            throw StateError(u"Kategori değişti veya silindi. Güncel listeyi açıp tekrar deneyin."_s);
        // The same name ends the call before the UPDATE, so confirming a name without editing it
        // leaves package_seed as it is.
        if (*name == category.name())
            return;
        ensureCategoryNameIsFree(db, *name, category.id());
        db.execute(u"UPDATE creator_device_categories SET name = ?, package_seed = 0 WHERE id=?"_s,
                   {*name, *category.id()});
        transaction.commit();
    });
}

void SqliteCreatorRepository::reorderDeviceCategories(const std::vector<qint64> &orderedIds,
                                                      const std::vector<qint64> &previousIds)
{
    static const QString sql =
        u"SELECT id, sort_order, package_seed FROM creator_device_categories ORDER BY "_s + creator_sql::categoryOrder();
    _database.exclusive([&](SqlConnection &db) {
        SqlTransaction transaction(db);
        std::vector<qint64> stored;
        StableOrderKeys keys;
        std::vector<qint64> seeded;
        for (const SqlRow &row : db.query(sql)) {
            const qint64 id = row.integer(u"id"_s);
            stored.push_back(id);
            keys.emplace(id, row.optionalReal(u"sort_order"_s));
            // Remembers which categories still carry the seed mark, because the plan lists key
            // changes and knows nothing about the mark.
            if (row.value(u"package_seed"_s) == SqlValue(qint64(1)))
                seeded.push_back(id);
        }
        const StableOrderPlan plan = creator_sql::planCreatorReorder(
            db, keys, stored, orderedIds, previousIds, u"Kategori sıralaması güncel listeyle eşleşmiyor."_s,
            u"Kategori sırası bu sürükleme sırasında değişti; eski sıra yazılmadı."_s);
        // Reordering makes every category the user's own: package seeds are cleared too.
        std::vector<std::pair<qint64, std::optional<double>>> writes;
        QSet<qint64> planned;
        for (const auto &[id, key] : plan.updates) {
            writes.emplace_back(id, key);
            planned.insert(id);
        }
        // Adds the seeded categories that keep their key. If 1 and 3 of the categories 1, 2 and 3
        // are seeded and the plan moves 3, the writes are 3 with a new key and 1 without one, and
        // 2 is not touched.
        for (qint64 id : seeded)
            if (!planned.contains(id))
                writes.emplace_back(id, std::nullopt);
        // Reached with nothing to do when no key changes and no category is seeded.
        if (writes.empty())
            return;
        // Two statements, so that a category whose mark alone is cleared keeps its stored
        // sort_order, even when that is NULL.
        SqlStatement withKey =
            db.prepare(u"UPDATE creator_device_categories SET package_seed = 0, sort_order = ? WHERE id = ?"_s);
        SqlStatement seedOnly = db.prepare(u"UPDATE creator_device_categories SET package_seed = 0 WHERE id = ?"_s);
        for (const auto &[id, key] : writes) {
            if (key)
                creator_sql::runPrepared(withKey, {*key, id});
            else
                creator_sql::runPrepared(seedOnly, {id});
        }
        transaction.commit();
    });
}

void SqliteCreatorRepository::deleteDeviceCategory(qint64 categoryId)
{
    _database.exclusive([&](SqlConnection &db) {
        SqlTransaction transaction(db);
        // The sync id has to be read before the DELETE, since it is gone with the row. A missing
        // category ends the call here and records nothing.
        const auto rows = db.query(u"SELECT sync_id FROM creator_device_categories WHERE id=? LIMIT 1"_s, {categoryId});
        if (rows.empty())
            return;
        db.execute(u"DELETE FROM creator_device_categories WHERE id=?"_s, {categoryId});
        // Recording and deleting share the transaction, so the deletion is not committed without
        // its record. A NULL sync id is passed on as an empty string.
        CreatorDefinitionDeletionMemory::recordLocal(db, u"creator_device_categories"_s,
                                                     rows.front().optionalText(u"sync_id"_s).value_or(QString()));
        transaction.commit();
    });
}

} // namespace orvel
