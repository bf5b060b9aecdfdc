/*
 * Ties an open editor to the document it loaded and supplies the transaction wrappers that the
 * store's reads and writes run in. bindCreatorEditor compares the loaded tasks, layout and title
 * with the stored ones and hands back a session that carries the restore generation and the owner.
 * Work done later for that session goes through _checkSession, which reads both again and throws
 * StateError when either differs. Reads rest on the restore generation instead, compared on both
 * sides of the action.
 */
#include "data/repositories/sqlite_document_recovery_store.h"

#include "core/database/handle/app_database.h"
#include "core/errors/errors.h"
#include "core/utils/uuid.h"
#include "data/repositories/exclusive_transaction.h"
#include "domain/document/creator_document_snapshot.h"
#include "domain/models/creator/creator_utc_text.h"

#include <map>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// A missing row, a value that is not text and an empty text all throw with the caller's message.
// The scope becomes part of the owner that sessions are compared by, so a blank one must not get
// through.
QString storedScope(SqlConnection &db, const QString &message)
{
    const auto rows = db.query(u"SELECT scope_id FROM local_document_recovery_scope WHERE id = 1 LIMIT 1"_s);
    if (rows.size() != 1 || !rows.front().value(u"scope_id"_s).isText()
        || rows.front().value(u"scope_id"_s).toText().isEmpty())
        throw StateError(message);
    return rows.front().value(u"scope_id"_s).toText();
}

// The layout lives under a prefixed key: idea sync id "ab12" is looked up as
// "creator-layout:ab12". No row reads as nullopt, which is how a document without a stored layout
// compares equal to an editor that loaded none.
std::optional<QString> storedLayoutText(SqlConnection &db, const QString &ideaSyncId)
{
    const auto rows = db.query(u"SELECT document_json FROM creator_workspace_documents WHERE sync_id = ? LIMIT 1"_s,
                               {u"creator-layout:"_s + ideaSyncId});
    return rows.empty() ? std::nullopt : rows.front().optionalText(u"document_json"_s);
}

} // namespace

SqliteDocumentRecoveryStore::SqliteDocumentRecoveryStore(AppDatabase &database, Clock clock, IdSource newId)
    : _database(database), _clock(std::move(clock)), _newId(newId ? std::move(newId) : IdSource(randomHex32))
{
}

qint64 SqliteDocumentRecoveryStore::restoreGeneration() const
{
    return _database.restoreGeneration();
}

QString SqliteDocumentRecoveryStore::nowText() const
{
    return creatorUtcText(_clock());
}

QString SqliteDocumentRecoveryStore::newId() const
{
    return _newId();
}

// With `requireActive` a deleted idea counts as missing; without it the owner of a deleted idea
// can still be read. The creation time is parsed and written again by creatorUtcText, so it
// compares as text with the one bindCreatorEditor builds from the idea, however the column spells
// the same instant.
DocumentRecoveryOwner SqliteDocumentRecoveryStore::readOwner(SqlConnection &executor, qint64 ideaId,
                                                             bool requireActive)
{
    const auto ideas = executor.query(requireActive
                                          ? u"SELECT sync_id, created_at FROM creator_content_ideas "
                                            "WHERE id = ? AND is_deleted = 0 LIMIT 1"_s
                                          : u"SELECT sync_id, created_at FROM creator_content_ideas WHERE id = ? LIMIT 1"_s,
                                      {ideaId});
    if (ideas.empty() || !ideas.front().value(u"sync_id"_s).isText()
        || ideas.front().value(u"sync_id"_s).toText().isEmpty())
        throw StateError(u"Belge bulunamadı veya kimliği geçersiz."_s);
    const SqlValue &createdText = ideas.front().value(u"created_at"_s);
    const std::optional<Instant> created = createdText.isText() ? Instant::tryParse(createdText.toText()) : std::nullopt;
    if (!created)
        throw StateError(u"Belgenin oluşturulma kimliği geçersiz."_s);
    const auto metadata = executor.query(u"SELECT account_id FROM sync_metadata WHERE id = 1 LIMIT 1"_s);
    if (metadata.size() != 1)
        throw StateError(u"Yerel hesap kapsamı okunamadı."_s);
    const QString scope = storedScope(executor, u"Yerel kurtarma kapsamı okunamadı."_s);
    return DocumentRecoveryOwner{ideas.front().value(u"sync_id"_s).toText(), creatorUtcText(*created),
                                 metadata.front().optionalText(u"account_id"_s).value_or(QString()), scope};
}

// The generation is compared first because after a restore the session's row id may belong to
// another document. The owner is then read afresh as an active idea, so a session whose idea was
// deleted meanwhile is refused too.
void SqliteDocumentRecoveryStore::_checkSession(SqlConnection &transaction, const DocumentDraftSession &session) const
{
    if (_database.restoreGeneration() != session.recoveryGeneration())
        throw StateError(u"Veritabanı değişti. Belgeyi yeniden açın."_s);
    if (readOwner(transaction, session.ideaId(), true) != session.owner())
        throw StateError(u"Belge veya hesap kimliği değişti."_s);
}

DocumentDraftSession SqliteDocumentRecoveryStore::bindCreatorEditor(const DocumentRevisionSnapshot &loaded,
                                                                    const std::optional<QString> &layoutJson,
                                                                    const QList<CreatorIdeaTask> &tasks,
                                                                    qint64 generation, const CreatorContentIdea &idea)
{
    return _write([&](SqlConnection &db) {
        // The dereferences of both ids below rely on this test. `generation` comes from the
        // caller, so a restore between loading and binding is caught here.
        if (!idea.id() || !idea.syncId() || _database.restoreGeneration() != generation)
            throw StateError(u"Belge veya veritabanı değişti. Editörü yeniden açın."_s);
        const DocumentRecoveryOwner owner = readOwner(db, *idea.id(), true);
        if (owner.syncId != *idea.syncId() || owner.createdAt != creatorUtcText(idea.createdAt()))
            throw StateError(u"Kurtarma oturumunun belge kimliği değişti."_s);

        QList<CreatorIdeaTask> stored;
        std::map<qint64, std::optional<QString>> storedSyncIds;
        for (const SqlRow &row : db.query(u"SELECT * FROM creator_idea_tasks WHERE idea_id = ?"_s, {*idea.id()})) {
            stored.append(CreatorIdeaTask::fromDatabaseMap(row));
            storedSyncIds[*stored.back().id()] = stored.back().syncId();
        }
        bool tasksMatch = creatorDocumentSnapshot(tasks) == creatorDocumentSnapshot(stored);
        // Equal content is not enough: each loaded task must also name a stored row with the same
        // sync id. A task loaded as row 7 with sync id "a" fails if row 7 now holds "b". The loop
        // walks the loaded tasks only, so a stored task absent from them is left to the snapshot
        // comparison above.
        for (const CreatorIdeaTask &task : tasks) {
            const auto storedSyncId = task.id() ? storedSyncIds.find(*task.id()) : storedSyncIds.end();
            if (!task.syncId() || storedSyncId == storedSyncIds.end() || storedSyncId->second != task.syncId())
                tasksMatch = false;
        }
        if (!tasksMatch)
            throw StateError(u"Belge yüklenirken içerik değişti. Editörü yeniden açın."_s);

        // The layouts are compared as text, so the same JSON with other spacing counts as a
        // change.
        if (storedLayoutText(db, owner.syncId) != layoutJson)
            throw StateError(u"Belge yüklenirken sütun düzeni değişti. Editörü yeniden açın."_s);
        const auto titles = db.query(u"SELECT title FROM creator_content_ideas WHERE id = ? LIMIT 1"_s, {*idea.id()});
        if (titles.empty() || titles.front().optionalText(u"title"_s) != loaded.title() || loaded.title() != idea.title())
            throw StateError(u"Belge yüklenirken başlığı değişti. Editörü yeniden açın."_s);
        return DocumentDraftSession(newId(), *idea.id(), generation, loaded, owner);
    });
}

void SqliteDocumentRecoveryStore::verifySession(const DocumentDraftSession &session)
{
    // The empty action is enough, since the session check that runs before it throws on a
    // mismatch.
    inSessionTransaction(session, [](SqlConnection &) {});
}

void SqliteDocumentRecoveryStore::_runWrite(const std::function<void(SqlConnection &)> &action)
{
    inExclusiveTransaction(_database, action);
}

void SqliteDocumentRecoveryStore::_runRead(const std::function<void(SqlConnection &)> &action)
{
    const auto changed = [] { return StateError(u"Veritabanı değişti. Geçmişi yeniden açın."_s); };
    const qint64 generation = _database.restoreGeneration();
    _database.read([&](SqlConnection &db) {
        if (_database.restoreGeneration() != generation)
            throw changed();
        SqlTransaction transaction(db);
        action(db);
        transaction.commit();
    });
    // The action has already produced its result by now, but throwing here keeps _readOnly from
    // returning it. If the generation was 4 at the start and is 5 now, the rows may come from the
    // replaced file.
    if (_database.restoreGeneration() != generation)
        throw changed();
}

} // namespace orvel
