/*
 * Checks the guard every store session passes through, the consistency rules for opening a note
 * from its rows, the stored form of times, and the rules for names. A session records the account
 * and the database generation it was bound under and belongs to the store that issued it; once one
 * of these no longer fits, calls are refused until the caller binds again. The tests compare the
 * note tables before and after refused changes, and set the fixture's clock or edit rows with SQL
 * where the store's own calls would not produce the state.
 */
#include "data/repositories/notes_store_fixture.h"

#include "core/database/restore/database_restore_observation.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using testing::errorMessageOf;

// An account change, a restored database and a session of another store all give this one message,
// as the remedy for the user is the same.
const QString kWorkspaceChanged = u"Not çalışma alanı değişti. Notlar bölümünü yeniden açın."_s;

class NotesStoreBindingTest : public testing::NotesStoreTest {};

TEST_F(NotesStoreBindingTest, BindingIsRefusedOnceTheAccountChangesAndNothingIsWritten)
{
    EXPECT_EQ(binding.accountId, std::nullopt);
    const NoteDocument written = note(u"Plan"_s);
    // The session was bound with no account, so binding any account makes it out of date. The
    // tables are read after this step to leave its own effects out of the comparison.
    db.bindAccount(u"account-2"_s);
    const QStringList before = noteTables();

    EXPECT_EQ(errorMessageOf<StateError>([&] { store.saveContent(binding, written.summary, written.content); }),
              kWorkspaceChanged);
    EXPECT_EQ(errorMessageOf<StateError>([&] { store.createFolder(binding, u"İş"_s, std::nullopt); }),
              kWorkspaceChanged);
    // Reading is refused too, not just writing: the note's row is still there, but the session may
    // no longer see it.
    EXPECT_EQ(errorMessageOf<StateError>([&] { store.open(binding, written.summary.id()); }), kWorkspaceChanged);
    EXPECT_EQ(noteTables(), before);

    const NotesStoreSession rebound = store.bind();
    EXPECT_EQ(rebound.accountId, u"account-2"_s);
    // The old summary still serves under the new session, since changing the account does not
    // touch the note's revision.
    store.saveContent(rebound, written.summary, written.content);
    EXPECT_EQ(db.outboxRows(u"note_documents"_s), 1) << "a change under the account is queued for sync";
}

TEST_F(NotesStoreBindingTest, BindingIsRefusedAfterARestoreAndByAnotherStore)
{
    const NoteDocument written = note(u"Plan"_s);
    const QString backup = QFileInfo(db.database().databaseFilePath()).dir().filePath(u"backup.sqlite"_s);
    db.database().createConsistentBackup(backup);
    // The backup was taken with the note already in it, so the data is the same after the restore;
    // what the old session fails on is the generation, which the restore raises to 1.
    db.database().restoreFromBackup(backup, std::make_shared<DatabaseRestoreObservation>());
    ASSERT_EQ(db.database().restoreGeneration(), 1);
    const QStringList before = noteTables();

    EXPECT_EQ(errorMessageOf<StateError>([&] { store.setTrashed(binding, written.summary, true); }),
              kWorkspaceChanged);
    EXPECT_EQ(errorMessageOf<StateError>([&] { store.validateBinding(binding); }), kWorkspaceChanged);
    EXPECT_EQ(noteTables(), before);

    const NotesStoreSession rebound = store.bind();
    EXPECT_EQ(rebound.databaseGeneration, 1);
    EXPECT_EQ(store.open(rebound, written.summary.id()).summary, written.summary);

    // This store works on the same database, so account and generation agree with the session. The
    // refusal shows that a session also belongs to the store that bound it.
    SqliteNotesStore other(db.database());
    EXPECT_EQ(errorMessageOf<StateError>([&] { other.validateBinding(rebound); }), kWorkspaceChanged);
    EXPECT_NO_THROW(other.validateBinding(other.bind()));
}

TEST_F(NotesStoreBindingTest, MissingInstallationRowFailsTheBindingAndTheGuard)
{
    // Without this row the account cannot be read at all. That has its own message, so it is not
    // mistaken for a changed workspace.
    db.execute(u"DELETE FROM sync_metadata"_s);
    const QString message = u"Not hesap kapsamı okunamadı."_s;
    EXPECT_EQ(errorMessageOf<StateError>([&] { store.bind(); }), message);
    EXPECT_EQ(errorMessageOf<StateError>([&] { store.validateBinding(binding); }), message);
}

// How stored rows can be broken, and what opening the note then says. "%1" is the note's
// block id prefix (its blocks are "%1-1" and "%1-2" in column "%1-col"), "%2" its id.
struct BrokenRowsCase {
    const char *name;
    const char *sql;
    const char *message; // nullptr: the note opens
};

// Positions must run from 0 without gaps, so 0 and 2 fail as well as 1 and 2. The block moved to
// col-x gets position 0, a valid start there, so that only the missing column is wrong. A column
// without blocks is allowed and opens as an empty one.
const BrokenRowsCase kBrokenRowsCases[] = {
    {"positions 0 and 2", "UPDATE note_blocks SET position = 2 WHERE id = '%1-2'", "Not blok sıralaması geçersiz."},
    {"positions 1 and 2", "UPDATE note_blocks SET position = position + 1 WHERE id LIKE '%1-%'",
     "Not blok sıralaması geçersiz."},
    {"block JSON of another id",
     "UPDATE note_blocks SET block_json = replace(block_json, '\"%1-2\"', '\"%1-9\"') WHERE id = '%1-2'",
     "Not blok kimliği geçersiz."},
    {"block JSON that is no object", "UPDATE note_blocks SET block_json = '[]' WHERE id = '%1-2'",
     "Not blok kimliği geçersiz."},
    {"malformed block JSON", "UPDATE note_blocks SET block_json = '{' WHERE id = '%1-2'",
     "Not içeriği geçersiz veya desteklenmiyor."},
    {"a block of a column the note lacks",
     "UPDATE note_blocks SET column_id = 'col-x', position = 0 WHERE id = '%1-2'", "Not sütun ilişkisi geçersiz."},
    {"a column without blocks",
     "UPDATE note_documents SET columns_json = '[{\"id\":\"%1-col\",\"weight\":1.0},{\"id\":\"%1-extra\",\"weight\":2.0}]' "
     "WHERE id = '%2'",
     nullptr},
};

TEST_F(NotesStoreBindingTest, OpenRebuildsTheNoteOnlyFromConsistentRows)
{
    int caseNumber = 0;
    for (const BrokenRowsCase &c : kBrokenRowsCases) {
        SCOPED_TRACE(c.name);
        // Notes of earlier cases stay in the database, so each case takes a prefix of its own, n1
        // to n7, to keep block ids apart and let the SQL hit its own note alone.
        const QString prefix = u"n%1"_s.arg(++caseNumber);
        const NoteDocument written = note(u"Not"_s, numbered(prefix, 2));
        // The pattern '%1-%' becomes 'n2-%' in the second case: a percent sign without a digit
        // after it is no placeholder and stays as the SQL wildcard.
        db.execute(QString::fromUtf8(c.sql).arg(prefix, written.summary.id()));
        if (!c.message) {
            const NoteDocument opened = store.open(binding, written.summary.id());
            ASSERT_EQ(opened.content.columns().size(), 2);
            EXPECT_EQ(opened.content.columns()[0].blocks().size(), 2);
            EXPECT_TRUE(opened.content.columns()[1].blocks().isEmpty());
            continue;
        }
        EXPECT_EQ(errorMessageOf<FormatError>([&] { store.open(binding, written.summary.id()); }),
                  QString::fromUtf8(c.message));
    }
    // A note that does not exist is a StateError, whereas broken rows give a FormatError, so
    // callers can tell the two apart.
    EXPECT_EQ(errorMessageOf<StateError>([&] { store.open(binding, u"missing"_s); }), u"Not bulunamadı."_s);
}

TEST_F(NotesStoreBindingTest, UpdateTimesHaveTheStoredFormAndRiseWhileTheClockGoesBack)
{
    NoteDocument written = note(u"Plan"_s);
    NoteFolder folder = store.createFolder(binding, u"İş"_s, std::nullopt);
    QStringList noteTimes{db.value(u"SELECT updated_at FROM note_documents"_s).toText()};
    QStringList folderTimes{db.value(u"SELECT updated_at FROM note_folders"_s).toText()};
    // The clock starts at 10:00. At 9:00, twice, the time rises by one microsecond over the last
    // one, to .000001 and .000002; 11:00:00.500 is later and is taken as it is; at 8:00 it becomes
    // .500001.
    for (const Instant clock : {Instant::utc(2024, 3, 4, 9), Instant::utc(2024, 3, 4, 9),
                                Instant::utc(2024, 3, 4, 11, 0, 0, 500), Instant::utc(2024, 3, 4, 8)}) {
        now = clock;
        written = store.saveContent(binding, written.summary, written.content);
        folder = store.updateFolder(binding, folder, u"İş"_s, std::nullopt);
        noteTimes << db.value(u"SELECT updated_at FROM note_documents"_s).toText();
        folderTimes << db.value(u"SELECT updated_at FROM note_folders"_s).toText();
        // The returned summary must carry the time that was really stored, not the reading of the
        // clock.
        EXPECT_EQ(noteStoredTime(written.summary.updatedAt()), noteTimes.back());
    }
    const QStringList expected{u"2024-03-04T10:00:00.000Z"_s, u"2024-03-04T10:00:00.000001Z"_s,
                               u"2024-03-04T10:00:00.000002Z"_s, u"2024-03-04T11:00:00.500Z"_s,
                               u"2024-03-04T11:00:00.500001Z"_s};
    EXPECT_EQ(noteTimes, expected);
    EXPECT_EQ(folderTimes, expected);

    // Three digits of milliseconds are always there, and three more follow only if they are not
    // all zero: .000Z and .000001Z fit, .000000Z does not. One instant thus has one spelling.
    const QRegularExpression storedForm(u"^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}\\.\\d{3}(\\d{2}[1-9]|\\d[1-9]\\d|[1-9]\\d{2})?Z$"_s);
    for (const SqlRow &row : db.query(u"SELECT created_at FROM local_note_revisions UNION ALL "
                                      "SELECT created_at FROM note_documents UNION ALL SELECT created_at FROM note_folders"_s))
        EXPECT_TRUE(storedForm.match(row.text(u"created_at"_s)).hasMatch()) << row.text(u"created_at"_s).toStdString();
}

struct NameCase {
    QString given;
    std::optional<QString> stored; // none: refused
};

TEST_F(NotesStoreBindingTest, NamesAreTrimmedSingleLinesOfOneTo200CodeUnits)
{
    // The length limit is tested on both sides, 200 and 201, and blanks are trimmed before it is
    // judged, which leaves nothing of the name made of spaces. Line breaks and tabs inside a name
    // are refused, not replaced.
    const NameCase cases[] = {
        {u"  Haftalık plan  "_s, u"Haftalık plan"_s},
        {QString(200, u'x'), QString(200, u'x')},
        {QString(201, u'x'), std::nullopt},
        {QString(), std::nullopt},
        {u"   "_s, std::nullopt},
        {u"Plan\nB"_s, std::nullopt},
        {u"Plan\tB"_s, std::nullopt},
    };
    for (const NameCase &c : cases) {
        SCOPED_TRACE(c.given.toStdString());
        if (c.stored) {
            EXPECT_EQ(store.createFolder(binding, c.given, std::nullopt).name, *c.stored);
            EXPECT_EQ(note(c.given, numbered(u"t%1"_s.arg(issuedIds), 1)).summary.title(), *c.stored);
        } else {
            EXPECT_EQ(errorMessageOf<FormatError>([&] { store.createFolder(binding, c.given, std::nullopt); }),
                      u"Ad 1–200 karakter ve tek satır olmalı."_s);
        }
    }
}

} // namespace
} // namespace orvel
