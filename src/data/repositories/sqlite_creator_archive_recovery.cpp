/*
 * Previews an archived content idea and later restores it only if the stored state still matches.
 * The preview carries the database's address, its restore generation, the account scope and a
 * fingerprint of the stored content; restore checks these again before it clears the archive flag.
 * Both calls load the idea through _read inside an exclusive transaction, so they apply the same
 * identity checks and build the fingerprint in the same way.
 */
#include "data/repositories/sqlite_creator_archive_recovery.h"

#include "core/errors/errors.h"
#include "data/repositories/exclusive_transaction.h"
#include "data/repositories/stored_row_json.h"
#include "domain/document/creator_revision_projection.h"
#include "domain/document/document_json.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// The JSON array [account id, scope id] of the database as it is now.
QString scopeText(SqlConnection &db)
{
    const auto metadata = db.query(u"SELECT account_id FROM sync_metadata WHERE id = 1"_s);
    const auto scopes = db.query(u"SELECT scope_id FROM local_document_recovery_scope WHERE id = 1"_s);
    if (metadata.size() != 1 || scopes.size() != 1 || !scopes.front().value(u"scope_id"_s).isText()
        || scopes.front().text(u"scope_id"_s).isEmpty())
        throw StateError(u"Yerel kurtarma kapsamı doğrulanamadı."_s);
    // An array keeps the two values apart, where plain joining could make different pairs look
    // equal: "a" with "bc" and "ab" with "c" would both give "abc".
    Json scope = Json::array();
    scope.push_back(storedValueJson(metadata.front().value(u"account_id"_s)));
    scope.push_back(storedValueJson(scopes.front().value(u"scope_id"_s)));
    return writeJson(scope);
}

} // namespace

struct SqliteCreatorArchiveRecovery::Archived {
    CreatorContentIdea idea;
    DocumentRevisionSnapshot snapshot;
    QString fingerprint;
};

SqliteCreatorArchiveRecovery::SqliteCreatorArchiveRecovery(AppDatabase &database)
    : _database(database), _workspace(database)
{
}

SqliteCreatorArchiveRecovery::Archived SqliteCreatorArchiveRecovery::_read(SqlConnection &db,
                                                                          const CreatorContentIdea &listed)
{
    if (!listed.id() || !listed.syncId() || listed.syncId()->isEmpty())
        throw StateError(u"İçerik kimliği doğrulanamadı. Arşivi yeniden açın."_s);
    const auto ideas =
        db.query(u"SELECT * FROM creator_content_ideas WHERE id = ? AND is_deleted = 1 LIMIT 1"_s, {*listed.id()});
    if (ideas.empty())
        throw StateError(u"İçerik artık arşivde değil. Listeyi yenileyin."_s);
    const CreatorContentIdea idea = CreatorContentIdea::fromDatabaseMap(ideas.front());
    // The row id alone does not prove that this is the idea the user saw in the list, so the sync
    // id and the creation moment must match as well.
    if (idea.syncId() != listed.syncId() || !idea.createdAt().isAtSameMomentAs(listed.createdAt()))
        throw StateError(u"İçeriğin kimliği değişti. Arşivi yeniden açın."_s);
    QList<CreatorIdeaTask> tasks;
    Json taskRows = Json::array();
    // The fixed order matters for the fingerprint: the same tasks read in another order would give
    // a different array.
    for (const SqlRow &row : db.query(u"SELECT * FROM creator_idea_tasks WHERE idea_id = ? ORDER BY id"_s, {*idea.id()})) {
        tasks.append(CreatorIdeaTask::fromDatabaseMap(row));
        taskRows.push_back(storedRowJson(row));
    }
    const std::optional<Json> layout = _workspace.readLayoutInTransaction(db, *idea.id());
    Json content = Json::array();
    content.push_back(storedRowJson(ideas.front()));
    content.push_back(std::move(taskRows));
    // A missing layout still takes its place as null, so the array always holds idea row, task
    // rows and layout in that order. A change in any of them makes restore refuse the preview.
    content.push_back(layout ? jsonEntry(*layout, "_wire") : Json());
    return Archived{idea, creatorCanonicalRevision(layout, idea.markdownBody(), tasks, idea.title()),
                    storedJsonDigest(content)};
}

CreatorArchivedDocumentPreview SqliteCreatorArchiveRecovery::preview(const CreatorContentIdea &listed)
{
    // Taken before the exclusive transaction starts and compared again inside it, so a generation
    // change while waiting for access is caught.
    const qint64 generation = _database.restoreGeneration();
    return inExclusiveTransaction(_database, [&](SqlConnection &db) {
        if (_database.restoreGeneration() != generation)
            throw StateError(u"Veritabanı değişti. Arşivi yeniden açın."_s);
        Archived archived = _read(db, listed);
        return CreatorArchivedDocumentPreview{std::move(archived.idea), std::move(archived.snapshot), &_database,
                                              generation, scopeText(db), std::move(archived.fingerprint)};
    });
}

CreatorContentIdea SqliteCreatorArchiveRecovery::restore(const CreatorArchivedDocumentPreview &preview)
{
    return inExclusiveTransaction(_database, [&](SqlConnection &db) {
        // Generations are plain numbers that two databases could share, so the handle's address is
        // compared first.
        if (preview.database != &_database || preview.generation != _database.restoreGeneration()
            || preview.scope != scopeText(db))
            throw StateError(u"Veritabanı veya hesap değişti. Arşivi yeniden açın."_s);
        Archived archived = _read(db, preview.idea);
        if (archived.fingerprint != preview.contentFingerprint)
            throw StateError(u"İçerik önizlemeden sonra değişti. Yeniden inceleyin; hiçbir kayıt değiştirilmedi."_s);
        db.execute(u"UPDATE creator_content_ideas SET is_deleted = 0 WHERE id = ? AND is_deleted = 1"_s,
                   {*archived.idea.id()});
        // Exactly one row must have left the archive; 0 means that no archived row with this id
        // was there to update.
        if (db.changes() != 1)
            throw StateError(u"İçerik artık arşivde değil. Listeyi yenileyin."_s);
        return archived.idea;
    });
}

} // namespace orvel
