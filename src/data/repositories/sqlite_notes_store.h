#pragma once

#include "core/database/handle/app_database.h"
#include "core/database/sqlite/sql_transaction.h"
#include "core/utils/clock.h"
#include "core/utils/json.h"
#include "core/utils/uuid.h"
#include "domain/models/notes/note_revision_reason.h"
#include "domain/repositories/notes_store_port.h"

#include <functional>
#include <optional>
#include <type_traits>

namespace orvel {

// The notes of the tables note_folders, note_documents and note_blocks, with the revisions
// of local_note_revisions over the shared snapshot blobs. Every operation, reads included,
// runs under AppDatabase::exclusive in one transaction that first checks the binding, so
// it sees one consistent state and writes everything or nothing. Every change of a note
// keeps its previous state as a revision and raises its revision by one; a save rewrites
// only the block rows that changed.
class SqliteNotesStore : public NotesStorePort {
public:
    using IdSource = std::function<QString()>;

    explicit SqliteNotesStore(AppDatabase &database, Clock clock = systemClock, IdSource newId = newUuidV4);

    NotesStoreSession bind() override;
    void validateBinding(const NotesStoreSession &binding) override;
    NoteDocument open(const NotesStoreSession &binding, const QString &noteId) override;

    // Folders and notes (sqlite_notes_documents.cpp).
    NoteFolder createFolder(const NotesStoreSession &binding, const QString &name,
                            const std::optional<QString> &parentId) override;
    NoteFolder updateFolder(const NotesStoreSession &binding, const NoteFolder &folder, const QString &name,
                            const std::optional<QString> &parentId, std::optional<bool> trashed) override;
    std::vector<NoteFolder> listFolders(const NotesStoreSession &binding, const std::optional<QString> &parentId,
                                        bool trashed) override;
    NoteDocument createDocument(const NotesStoreSession &binding, const TextDocumentContent &content,
                                const std::optional<QString> &folderId, const QString &title) override;
    NoteDocument duplicate(const NotesStoreSession &binding, const NoteSummary &summary,
                           const std::optional<QString> &folderId, const QString &title) override;
    NoteDocument setTrashed(const NotesStoreSession &binding, const NoteSummary &summary, bool trashed) override;
    NoteDocument updateMetadata(const NotesStoreSession &binding, const NoteSummary &summary,
                                const std::optional<QString> &folderId, const QString &title) override;
    // Search and listing (sqlite_notes_listing.cpp).
    NoteListPage listDocuments(const NotesStoreSession &binding, const std::optional<QString> &folderId, qint64 limit,
                               const QString &query, bool trashed,
                               const std::optional<NoteListCursor> &after) override;

    // Content (sqlite_notes_content.cpp).
    NoteDocument saveContent(const NotesStoreSession &binding, const NoteSummary &summary,
                             const TextDocumentContent &content) override;

    // Revisions (sqlite_notes_revisions.cpp).
    std::vector<NoteRevisionSummary> listRevisions(const NotesStoreSession &binding, const QString &noteId,
                                                   const std::optional<QString> &beforeId,
                                                   std::optional<qint64> beforeRevision, qint64 limit) override;
    NoteRevisionPreview readRevision(const NotesStoreSession &binding, const QString &noteId,
                                     const QString &revisionId) override;
    NoteDocument restoreRevision(const NotesStoreSession &binding, const NoteSummary &summary,
                                 const NoteRevisionPreview &preview) override;

private:
    // What one change of a note sets; unset fields keep the stored value.
    struct NoteChange {
        std::optional<QString> title{};
        std::optional<QString> folderId{}; // the target folder when changeLocation; none is the root
        bool changeLocation = false;
        std::optional<bool> trashed{};
        std::optional<TextDocumentContent> content{};
        std::optional<NoteRevisionReason> reason{};
    };

    template <class Action>
    auto _read(const NotesStoreSession &binding, Action &&action)
    {
        return _guarded(binding, SqlTransactionMode::deferred, std::forward<Action>(action));
    }
    template <class Action>
    auto _write(const NotesStoreSession &binding, Action &&action)
    {
        return _guarded(binding, SqlTransactionMode::immediate, std::forward<Action>(action));
    }
    template <class Action>
    auto _guarded(const NotesStoreSession &binding, SqlTransactionMode mode, Action &&action);

    void _check(SqlConnection &transaction, const NotesStoreSession &binding) const;
    static std::optional<QString> _account(SqlConnection &database);
    // The clock's time in UTC, or one microsecond after `after` when the clock is not
    // later: a row's update time rises even when the system clock goes back.
    Instant _now(const std::optional<Instant> &after = std::nullopt) const;
    QString _newId() const;
    static QString _name(const QString &name);
    static Json _decode(const QString &text);
    // A page of notes or revisions holds 1 to 200 items.
    static void _requireLimit(qint64 limit);

    static NoteDocument _open(SqlConnection &transaction, const QString &noteId);
    static NoteDocument _fromRows(const SqlRow &note, const std::vector<SqlRow> &blocks);
    static SqlRow _folder(SqlConnection &transaction, const QString &folderId);
    static void _validateParent(SqlConnection &transaction, const std::optional<QString> &parentId,
                                const std::optional<QString> &moving = std::nullopt);
    static void _expectRevision(const NoteSummary &stored, const NoteSummary &expected);
    [[noreturn]] static void _stale();

    NoteDocument _createDocument(SqlConnection &transaction, const TextDocumentContent &content,
                                 const std::optional<QString> &folderId, const QString &title);
    NoteDocument _mutate(SqlConnection &transaction, const NoteSummary &expected, const NoteChange &change);
    // The note's block rows (id, column_id, position, block_json, search_text) by position.
    static std::vector<SqlRow> _blockRows(SqlConnection &transaction, const QString &noteId);
    // The state a revision keeps, as compact JSON with its keys in this order; the content
    // comes as its compact JSON text.
    static QString _revisionSnapshotJson(const QString &id, const QString &title,
                                         const std::optional<QString> &folderId,
                                         const std::optional<Instant> &trashedAt, const QString &contentJson);
    // Writes the block rows of `content` over the note's stored ones (columns id, column_id,
    // position, block_json and search_text), touching only rows that changed. Checks the
    // changed blocks against the wire rules and returns the bytes all blocks take in the
    // content's compact JSON, commas between them included.
    static std::size_t _writeContent(SqlConnection &transaction, const QString &noteId,
                                     const TextDocumentContent &content, const std::vector<SqlRow> &storedBlocks);
    static QString _columns(const TextDocumentContent &content);
    static NoteRevisionPreview _readRevision(SqlConnection &transaction, const QString &noteId,
                                             const QString &revisionId);

    AppDatabase &_database;
    Clock _clock;
    IdSource _idSource;
    quint64 _identity;
};

template <class Action>
auto SqliteNotesStore::_guarded(const NotesStoreSession &binding, SqlTransactionMode mode, Action &&action)
{
    return _database.exclusive([&](SqlConnection &connection) {
        SqlTransaction transaction(connection, mode);
        _check(connection, binding);
        if constexpr (std::is_void_v<std::invoke_result_t<Action &, SqlConnection &>>) {
            action(connection);
            transaction.commit();
        } else {
            auto result = action(connection);
            transaction.commit();
            return result;
        }
    });
}

} // namespace orvel
