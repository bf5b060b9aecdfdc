#pragma once

#include "core/database/handle/app_database.h"
#include "core/database/sqlite/sql_transaction.h"
#include "core/utils/clock.h"
#include "core/utils/json.h"
#include "core/utils/uuid.h"
#include "data/repositories/note_block_text_memo.h"
#include "domain/models/notes/note_revision_reason.h"
#include "domain/repositories/notes_store_port.h"

#include <functional>
#include <optional>
#include <type_traits>

namespace orvel {

// A note_blocks row without its document id, its texts as the UTF-8 the file holds: a
// save compares them and builds the revision from them without converting a long note.
struct NoteBlockRow {
    QString id;
    QString columnId;
    qint64 position = 0;
    QByteArray blockJson;
    QByteArray searchText;

    static NoteBlockRow fromColumns(const SqlColumns &row);
    bool operator==(const NoteBlockRow &other) const = default;
};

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

    // The store's row reader: a note_documents row and its block rows by position; the
    // outbox builds a note's payload through it. FormatError when they do not fit together.
    static NoteDocument documentFromRows(const SqlRow &note, const std::vector<NoteBlockRow> &blocks)
    {
        return _fromRows(note, blocks);
    }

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

    // Drafts (sqlite_notes_drafts.cpp).
    NoteDraftSession bindDraft(const NotesStoreSession &binding, const NoteSummary &note) override;
    NoteDraftReceipt writeDraft(const NoteDraftSession &draft, const NoteSummary &note,
                                const TextDocumentContent &content, qint64 sequence) override;
    bool acknowledgeDraft(const NoteDraftSession &draft, const NoteDraftReceipt &receipt,
                          const NoteDocument &saved) override;
    std::vector<NoteDraftSummary> listDrafts(const NotesStoreSession &binding, const QString &noteId, qint64 limit,
                                             const std::optional<QString> &beforeId = std::nullopt,
                                             const std::optional<Instant> &beforeUpdatedAt = std::nullopt) override;
    NoteDraftPreview readDraft(const NotesStoreSession &binding, const QString &noteId,
                               const QString &draftId) override;
    NoteDocument restoreDraft(const NotesStoreSession &binding, const NoteSummary &note,
                              const NoteDraftPreview &preview) override;
    NoteDocument copyDraft(const NotesStoreSession &binding, const NoteDraftPreview &preview,
                           const QString &title) override;

    // Recovery (sqlite_notes_recovery.cpp).
    std::vector<NoteRevisionSummary> listOrphanRevisions(const NotesStoreSession &binding,
                                                         const std::optional<Instant> &beforeCreatedAt,
                                                         const std::optional<QString> &beforeId,
                                                         qint64 limit) override;
    std::vector<NoteDraftSummary> listRecoverableDrafts(const NotesStoreSession &binding,
                                                        const std::optional<QString> &beforeId,
                                                        const std::optional<Instant> &beforeUpdatedAt,
                                                        qint64 limit) override;
    NoteDocument copyRevision(const NotesStoreSession &binding, const NoteRevisionPreview &preview,
                              const QString &title) override;

    // View positions (sqlite_notes_positions.cpp).
    void writeViewPosition(const NotesStoreSession &binding, const NoteSummary &note, const Json &position) override;
    std::optional<Json> readViewPosition(const NotesStoreSession &binding, const NoteSummary &note) override;

    // Links (sqlite_notes_links.cpp).
    std::optional<NoteLinkTarget> linkTargetForLocalId(const NotesStoreSession &binding, NoteLinkKind kind,
                                                       qint64 localId) override;
    NoteLinkPage listLinkTargets(const NotesStoreSession &binding, const NoteSummary &note, NoteLinkKind kind,
                                 bool linkedOnly, const QString &search,
                                 const std::optional<NoteLinkCursor> &after) override;
    void applyLinkChanges(const NotesStoreSession &binding, const NoteLinkChanges &changes,
                          const NoteSummary &note) override;
    NoteListPage listLinkedNotes(const NotesStoreSession &binding, const NoteLinkTarget &target,
                                 const std::optional<NoteListCursor> &after) override;

private:
    // The sync adapters write remote notes through the store's own rules.
    friend class SqliteNotesSyncAdapter;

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
    // A number never handed out before in this process: store and draft session identities.
    static quint64 _nextIdentity();
    static QString _name(const QString &name);
    static Json _decode(const QString &text);
    static Json _decode(const QByteArray &utf8);
    // A page of notes or revisions holds 1 to 200 items.
    static void _requireLimit(qint64 limit);

    static NoteDocument _open(SqlConnection &transaction, const QString &noteId);
    static NoteDocument _fromRows(const SqlRow &note, const std::vector<NoteBlockRow> &blocks);
    static SqlRow _folder(SqlConnection &transaction, const QString &folderId);
    static void _validateParent(SqlConnection &transaction, const std::optional<QString> &parentId,
                                const std::optional<QString> &moving = std::nullopt);
    static void _expectRevision(const NoteSummary &stored, const NoteSummary &expected);
    [[noreturn]] static void _stale();

    NoteDocument _createDocument(SqlConnection &transaction, const TextDocumentContent &content,
                                 const std::optional<QString> &folderId, const QString &title);
    NoteDocument _mutate(SqlConnection &transaction, const NoteSummary &expected, const NoteChange &change);
    // The note's block rows by position.
    static std::vector<NoteBlockRow> _blockRows(SqlConnection &transaction, const QString &noteId);
    // The state a revision keeps, as compact JSON in UTF-8 with its keys in this order; the
    // content comes as its compact JSON text. The head is the text before the content, which
    // the snapshot closes with "}".
    static QByteArray _revisionSnapshotHead(const QString &id, const QString &title,
                                            const std::optional<QString> &folderId,
                                            const std::optional<Instant> &trashedAt);
    static QByteArray _revisionSnapshotJson(const QString &id, const QString &title,
                                            const std::optional<QString> &folderId,
                                            const std::optional<Instant> &trashedAt, QByteArrayView contentJson);
    // Writes the block rows of `content` over the note's stored ones, touching only rows
    // that changed. Checks the changed blocks against the wire rules and returns the bytes
    // all blocks take in the content's compact JSON, commas between them included. With a
    // memo, the texts of a block equal to one written lately are taken from it.
    static std::size_t _writeContent(SqlConnection &transaction, const QString &noteId,
                                     const TextDocumentContent &content, const std::vector<NoteBlockRow> &storedBlocks,
                                     NoteBlockTextMemo *memo);
    static QString _columns(const TextDocumentContent &content);
    static NoteRevisionPreview _readRevision(SqlConnection &transaction, const QString &noteId,
                                             const QString &revisionId);

    // "account_id IS NULL", or "account_id IS ?" with the account appended to `arguments`:
    // a draft is seen only under the account it was written under.
    static QString _draftAccountCondition(const NotesStoreSession &binding, std::vector<SqlValue> &arguments);
    static NoteDraftPreview _readNoteDraft(SqlConnection &transaction, const NotesStoreSession &binding,
                                           const QString &noteId, const QString &draftId);
    // Unacknowledged drafts matching `condition` (bound to `arguments`), newest first.
    static std::vector<NoteDraftSummary> _draftPage(SqlConnection &transaction, const QString &condition,
                                                    std::vector<SqlValue> arguments, qint64 limit,
                                                    const std::optional<QString> &beforeId,
                                                    const std::optional<Instant> &beforeUpdatedAt);
    // `sql` (a query over rows with a time and an id column) as one page of a draft or
    // recovery list: newest first by the time without its "Z", then by id descending, after
    // the cursor, `limit` rows (1 to 200). The cursor is a time and a non-empty id or
    // nothing; its arguments and the limit are appended to `arguments`.
    static QString _recoveryPageQuery(const QString &sql, const QString &timeColumn, const QString &idColumn,
                                      qint64 limit, const std::optional<QString> &cursorId,
                                      const std::optional<Instant> &cursorTime, std::vector<SqlValue> &arguments);

    // Whether the note row exists, is not in the trash and was created at the summary's time.
    static bool _positionDocumentMatches(SqlConnection &transaction, const NoteSummary &note);
    static QString _notePositionKey(const NotesStoreSession &binding, const QString &noteId);

    // The note of a link change or list: a valid endpoint id, stored as loaded and not trashed.
    static void _requireNoteLinkDocument(SqlConnection &transaction, const NoteSummary &note);
    // The target row exists (and, with `liveOnly`, is not marked deleted).
    static void _requireNoteLinkTarget(SqlConnection &transaction, const NoteLinkTarget &target, bool liveOnly);

    AppDatabase &_database;
    Clock _clock;
    IdSource _idSource;
    quint64 _identity;
    NoteBlockTextMemo _blockTexts; // used only under the database's exclusive section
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
