/*
 * Reads production stages and saves an idea's metadata by merging the user's edit with whatever
 * the row holds by then. A save compares three states: the idea as opened, as edited and as
 * currently stored. Title, planned date and the critical flag merge column by column, while status
 * and stage move as one unit. Custom field values are written in the same transaction, so a
 * conflict in either part leaves both unsaved. The static helpers open no transaction themselves
 * and work on the connection they are given.
 */
#include "data/repositories/sqlite_creator_production_stage_repository.h"

#include "core/database/handle/app_database.h"
#include "core/errors/errors.h"
#include "core/utils/text.h"
#include "data/repositories/record_edit_merge.h"
#include "data/repositories/sql_row_update.h"
#include "data/repositories/sqlite_creator_custom_field_store.h"

#include <QHash>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

const QString kIdeaChangedElsewhere = u"İçerik başka yerde değişti. Güncel kaydı yeniden açın."_s;

// Status and stage are compared together because each stage belongs to one base status. Merging
// them separately could join one writer's status with another writer's stage. Two ideas without a
// stage are equal here when their statuses match.
struct StagePair {
    CreatorContentStatus status;
    std::optional<QString> stageSyncId;
    bool operator==(const StagePair &other) const = default;
};

StagePair stagePairOf(const CreatorContentIdea &idea) { return {idea.status(), idea.productionStageSyncId()}; }

} // namespace

SqliteCreatorProductionStageRepository::SqliteCreatorProductionStageRepository(AppDatabase &database, Clock clock)
    : _database(database), _clock(std::move(clock))
{
}

std::vector<CreatorProductionStage> SqliteCreatorProductionStageRepository::loadStages()
{
    return _database.read([](SqlConnection &db) {
        std::vector<CreatorProductionStage> stages;
        // The sync id breaks ties between equal sort orders, which keeps the list order stable
        // between loads.
        for (const SqlRow &row :
             db.query(u"SELECT * FROM creator_production_stages ORDER BY sort_order ASC, sync_id ASC"_s))
            stages.push_back(CreatorProductionStage::fromDatabaseMap(row));
        return stages;
    });
}

std::optional<CreatorContentIdea> SqliteCreatorProductionStageRepository::loadIdeaMetadata(qint64 ideaId)
{
    return _database.read([&](SqlConnection &db) { return readIdeaMetadata(db, ideaId); });
}

CreatorContentIdea SqliteCreatorProductionStageRepository::saveIdeaMetadata(
    const std::optional<CreatorCustomFieldEdits> &customFields, const CreatorContentIdea &edited,
    const CreatorContentIdea &opened)
{
    // Checking the opened id first means two ideas that both lack an id are refused rather than
    // treated as a match.
    if (!opened.id() || opened.id() != edited.id())
        throw ArgumentError(u"İçerik kimliği geçersiz."_s);
    const qint64 id = *opened.id();
    const QString title = trimUnicode(edited.title());
    // Measured after trimming, so a title of only spaces is refused. The size counts UTF-16 units,
    // so many emoji use two of the 500.
    if (title.isEmpty() || title.size() > 500)
        throw ArgumentError(u"Başlık 1–500 karakter olmalı."_s);
    const CreatorContentIdea wanted = edited.copyWith({.title = title});
    return _database.exclusive([&](SqlConnection &db) {
        SqlTransaction transaction(db);
        const std::optional<CreatorContentIdea> current = readIdeaMetadata(db, id);
        // The creation time confirms that the id still means the same idea; an edit opened on a
        // deleted row must not land on another row that later took its id.
        if (!current || !current->createdAt().isAtSameMomentAs(opened.createdAt()))
            throw StateError(u"İçerik artık mevcut değil."_s);
        const SqlRow openedRow = opened.toDatabaseMap();
        const SqlRow wantedRow = wanted.toDatabaseMap();
        const SqlRow currentRow = current->toDatabaseMap();
        SqlRow patch;
        // Apart from these columns, only the three stage columns below can enter the patch, so
        // changes to other idea fields in the edited object are not saved here.
        for (const QString &column : {u"title"_s, u"planned_date"_s, u"is_critical"_s})
            mergeEditedColumn(patch, column, openedRow.value(column), wantedRow.value(column), currentRow.value(column),
                              kIdeaChangedElsewhere);
        const StagePair openedPair = stagePairOf(opened);
        const StagePair wantedPair = stagePairOf(wanted);
        const StagePair currentPair = stagePairOf(*current);
        // If the user left the pair alone, a change made elsewhere stands. If the user moved it
        // from A to B, a stored A is overwritten, a stored B is accepted without a write, and a
        // stored C is refused.
        if (wantedPair != openedPair) {
            if (currentPair != openedPair && currentPair != wantedPair)
                throw StateError(u"İçeriğin aşaması başka yerde değişti. Güncel kaydı yeniden açın."_s);
            // Runs even when the row already holds the wanted pair. Passing the stored stage lets
            // that case through when the stage has since been archived.
            validateSelection(db, wanted, current->productionStageSyncId());
            if (currentPair != wantedPair) {
                // Completion is written together with the status and stage, so the row never mixes
                // these three from different edits.
                for (const QString &column : {u"status"_s, u"is_completed"_s, u"production_stage_sync_id"_s})
                    patch.set(column, wantedRow.value(column));
            }
        }
        if (!patch.empty())
            updateRow(db, u"creator_content_ideas"_s, patch, u"id = ?"_s, {id});
        // Called even when the patch is empty, since an edit may touch custom fields alone.
        SqliteCreatorCustomFieldStore::writeValuesInTransaction(db, customFields, CreatorCustomFieldScope::idea, id,
                                                                false, _clock);
        // Read again before the commit, so the caller gets the merged row, including values
        // changed elsewhere and the joined stage name.
        std::optional<CreatorContentIdea> stored = readIdeaMetadata(db, id);
        if (!stored)
            throw StateError(u"İçerik artık mevcut değil."_s);
        transaction.commit();
        return std::move(*stored);
    });
}

// The left join keeps an idea whose stage is unset or has no row; its stage name is then null. A
// soft-deleted idea gives the same empty result as a missing one.
std::optional<CreatorContentIdea> SqliteCreatorProductionStageRepository::readIdeaMetadata(SqlConnection &executor,
                                                                                           qint64 ideaId)
{
    const auto rows = executor.query(u"SELECT i.*, s.name AS production_stage_name FROM creator_content_ideas i "
                                     "LEFT JOIN creator_production_stages s ON s.sync_id = i.production_stage_sync_id "
                                     "WHERE i.id = ? AND i.is_deleted = 0 LIMIT 1"_s,
                                     {ideaId});
    if (rows.empty())
        return std::nullopt;
    return CreatorContentIdea::fromDatabaseMap(rows.front());
}

// Loads all stage names with one query and looks them up per row, instead of querying for each
// idea.
std::vector<SqlRow> SqliteCreatorProductionStageRepository::withStageNames(SqlConnection &executor,
                                                                           std::vector<SqlRow> rows)
{
    const QString column = u"production_stage_sync_id"_s;
    if (std::none_of(rows.begin(), rows.end(), [&](const SqlRow &row) { return !row.value(column).isNull(); }))
        return rows;
    QHash<QString, QString> names;
    for (const SqlRow &stage : executor.query(u"SELECT sync_id, name FROM creator_production_stages"_s))
        if (const std::optional<QString> syncId = stage.optionalText(u"sync_id"_s))
            names.insert(*syncId, stage.text(u"name"_s));
    for (SqlRow &row : rows) {
        const SqlValue &stage = row.value(column);
        // A stage id absent from the table is treated like no stage: the name is set to null, so
        // every row returned from here has the column.
        const auto found = stage.isText() ? names.constFind(stage.toText()) : names.constEnd();
        row.set(u"production_stage_name"_s, found == names.constEnd() ? SqlValue() : SqlValue(*found));
    }
    return rows;
}

// An idea without a stage passes at once, whatever its status.
void SqliteCreatorProductionStageRepository::validateSelection(SqlConnection &transaction,
                                                               const CreatorContentIdea &idea,
                                                               const std::optional<QString> &retainedSyncId)
{
    const std::optional<QString> &syncId = idea.productionStageSyncId();
    if (!syncId)
        return;
    const auto rows = transaction.query(
        u"SELECT base_status, is_archived FROM creator_production_stages WHERE sync_id = ? LIMIT 1"_s, {*syncId});
    if (rows.empty())
        throw StateError(u"Seçilen aşama artık mevcut değil."_s);
    if (rows.front().optionalText(u"base_status"_s) != toCode(idea.status()))
        throw StateError(u"Seçilen aşama temel durumla eşleşmiyor."_s);
    // The selected id is known to be set here, so with the default empty retained id no archived
    // stage is accepted.
    if (rows.front().value(u"is_archived"_s) == SqlValue(qint64(1)) && syncId != retainedSyncId)
        throw StateError(u"Arşivlenmiş aşama yeni bir içeriğe atanamaz."_s);
}

} // namespace orvel
