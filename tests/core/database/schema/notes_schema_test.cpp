/*
 * Checks the tables, indexes and trigger that createNotesTables and createNoteLinksTable build, on
 * a database that starts with an empty schema. The fixture first sets up small category and idea
 * tables for links to point at, then runs both creation functions. Its insert helpers return the
 * error text instead of throwing, with "<no error>" for success, so accepted and refused rows are
 * compared the same way. The guard test stays outside the fixture because it needs a database the
 * creation functions have not touched yet.
 */
#include "bare_schema_database.h"

#include "core/database/schema/note_links_schema.h"
#include "core/database/schema/notes_schema.h"

namespace orvel {
namespace {

using testing::BareSchemaDatabase;
using testing::errorMessage;
using testing::names;

// Ten prefix characters plus 64 lower-case hex digits make a link id of 74 characters.
const QString kLinkId = QStringLiteral("note-link:") + QString(64, QLatin1Char('a'));

// GoogleTest builds a new fixture object for each TEST_F, so the rows and index changes of one
// test do not reach the next.
class NotesSchema : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Links name their category and idea by sync_id, not by the integer key. SQLite accepts a
        // foreign key to a column other than the primary key only if that column is unique, hence
        // UNIQUE on both tables.
        db.run(QStringLiteral("CREATE TABLE categories (id INTEGER PRIMARY KEY, sync_id TEXT UNIQUE)"));
        db.run(QStringLiteral("CREATE TABLE creator_content_ideas (id INTEGER PRIMARY KEY, sync_id TEXT UNIQUE)"));
        db.run(QStringLiteral("INSERT INTO categories VALUES (1, 'cat-1')"));
        db.run(QStringLiteral("INSERT INTO creator_content_ideas VALUES (1, 'idea-1')"));
        createNotesTables(db.db());
        createNoteLinksTable(db.db());
    }

    // An empty syncId reuses the id, because the schema refuses a folder whose two identities
    // differ; a test passes a different one to provoke that refusal. A default SqlValue as parent
    // stores NULL, which makes a root folder.
    QString addFolder(const QString &id, const SqlValue &parent, const QString &syncId = {})
    {
        return errorMessage([&] {
            db.run(QStringLiteral("INSERT INTO note_folders(id, sync_id, name, parent_id, revision, created_at, "
                                  "updated_at) VALUES (?, ?, 'Klasör', ?, 1, 't', 't')"),
                   {id, syncId.isEmpty() ? id : syncId, parent});
        });
    }

    // Handles syncId as addFolder does. A NULL folder leaves the note outside the folder tree, so
    // link tests need no folder first.
    QString addNote(const QString &id, const SqlValue &folder, const QString &syncId = {})
    {
        return errorMessage([&] {
            db.run(QStringLiteral("INSERT INTO note_documents(id, sync_id, title, title_search, folder_id, revision, "
                                  "columns_json, created_at, updated_at) VALUES (?, ?, 'Not', 'not', ?, 1, '[]', 't', "
                                  "'t')"),
                   {id, syncId.isEmpty() ? id : syncId, folder});
        });
    }

    // Takes both targets so that a test can pass one, both or neither. The id is also stored as
    // sync_id.
    QString addLink(const QString &id, const SqlValue &note, const SqlValue &category, const SqlValue &idea)
    {
        return errorMessage([&] {
            db.run(QStringLiteral("INSERT INTO note_links(id, sync_id, note_id, category_sync_id, idea_sync_id) "
                                  "VALUES (?, ?, ?, ?, ?)"),
                   {id, id, note, category, idea});
        });
    }

    BareSchemaDatabase db;
};

// The lists are compared in order, so a column that is added, lost or moved in the schema fails
// here and has to be entered in the list too.
TEST_F(NotesSchema, CreatesEveryTableAndIndexWithItsColumns)
{
    EXPECT_EQ(db.columns(QStringLiteral("note_folders")),
              names({"id", "sync_id", "name", "parent_id", "revision", "created_at", "updated_at", "trashed_at"}));
    EXPECT_EQ(db.columns(QStringLiteral("note_documents")),
              names({"id", "sync_id", "title", "title_search", "folder_id", "revision", "columns_json", "created_at",
                     "updated_at", "trashed_at"}));
    EXPECT_EQ(db.columns(QStringLiteral("note_blocks")),
              names({"id", "document_id", "column_id", "position", "block_json", "search_text"}));
    EXPECT_EQ(db.columns(QStringLiteral("note_content_identities")), names({"id", "document_id"}));
    EXPECT_EQ(db.columns(QStringLiteral("local_note_revisions")),
              names({"id", "document_id", "source_revision", "snapshot_json", "wire_payload_json", "reason",
                     "created_at"}));
    EXPECT_EQ(db.columns(QStringLiteral("local_note_drafts")),
              names({"id", "document_id", "account_id", "base_revision", "sequence", "title", "content_json",
                     "fingerprint", "updated_at", "acknowledged_at"}));
    EXPECT_EQ(db.columns(QStringLiteral("note_links")),
              names({"id", "sync_id", "note_id", "category_sync_id", "idea_sync_id"}));

    // The sort direction belongs to the expected text: an index on "updated_at" alone would not
    // match "updated_at DESC".
    const std::pair<const char *, QStringList> indexes[] = {
        {"idx_note_folders_parent", names({"parent_id", "trashed_at", "name", "id"})},
        {"idx_note_documents_folder", names({"folder_id", "trashed_at", "updated_at DESC", "id DESC"})},
        {"idx_note_documents_recent", names({"trashed_at", "updated_at DESC", "id DESC"})},
        {"idx_note_blocks_document", names({"document_id", "column_id", "position", "id"})},
        {"idx_note_content_identities_document", names({"document_id"})},
        {"idx_local_note_revisions_document", names({"document_id", "source_revision DESC", "id DESC"})},
        {"idx_local_note_drafts_document",
         names({"document_id", "account_id", "acknowledged_at", "updated_at DESC", "id DESC"})},
        {"idx_note_links_category", names({"category_sync_id", "note_id"})},
        {"idx_note_links_idea", names({"idea_sync_id", "note_id"})},
    };
    for (const auto &[index, columns] : indexes) {
        SCOPED_TRACE(index);
        EXPECT_EQ(db.indexColumns(QString::fromUtf8(index)), columns);
    }
    EXPECT_TRUE(db.exists(QStringLiteral("trigger"), QStringLiteral("trg_note_links_identity_update")));
}

// Creation goes by object name and not by definition. Changing an index in the creation functions
// therefore does not alter files that already have one under the same name.
TEST_F(NotesSchema, RunningAgainKeepsExistingObjectsEvenWhenTheyDiffer)
{
    // Puts an index with the same name on another column, so a second run that rebuilt it would
    // show up in the schema listing.
    db.run(QStringLiteral("DROP INDEX idx_note_blocks_document"));
    db.run(QStringLiteral("CREATE INDEX idx_note_blocks_document ON note_blocks(id)"));
    const QStringList before = db.master();
    createNotesTables(db.db());
    createNoteLinksTable(db.db());
    EXPECT_EQ(db.master(), before);
}

// The leftover table alone stops creation with an error; once a real local_note_revisions table
// stands beside it, creation goes through.
TEST(NotesSchemaGuard, RefusesALeftoverTemporaryRevisionTableWithoutItsMainTable)
{
    BareSchemaDatabase db;
    db.run(QStringLiteral("CREATE TABLE local_note_revisions_v90 (id TEXT PRIMARY KEY)"));
    const QString message =
        QStringLiteral("Not sürüm geçici tablosu kaldı ancak asıl tablo yok; geçiş güvenle tamamlanamıyor.");
    EXPECT_EQ(errorMessage([&] { createNotesTables(db.db()); }), message);
    EXPECT_EQ(db.master().size(), 2); // the temporary table and its key index; nothing was created

    // A view with the main table's name does not count as the main table, so the check must look
    // at the object type as well as the name.
    db.run(QStringLiteral("CREATE VIEW local_note_revisions AS SELECT 1"));
    EXPECT_EQ(errorMessage([&] { createNotesTables(db.db()); }), message);

    // Tables and views share one namespace in SQLite, so the view has to go before a table can
    // take its name.
    db.run(QStringLiteral("DROP VIEW local_note_revisions"));
    // This small table is kept as it is, and these three columns are the ones
    // idx_local_note_revisions_document needs.
    db.run(QStringLiteral("CREATE TABLE local_note_revisions (id TEXT PRIMARY KEY, document_id TEXT, "
                          "source_revision INTEGER)"));
    EXPECT_EQ(errorMessage([&] { createNotesTables(db.db()); }), QStringLiteral("<no error>"));
    EXPECT_TRUE(db.exists(QStringLiteral("table"), QStringLiteral("note_documents")));
}

// Builds f1 > f4 > n1 > b1 and then tries to remove each of the upper three. The refused rows in
// between are a folder that is its own parent and rows whose sync_id differs from their id.
TEST_F(NotesSchema, FoldersAndNotesKeepTheirIdentityAndTree)
{
    EXPECT_EQ(addFolder(QStringLiteral("f1"), SqlValue()), QStringLiteral("<no error>"));
    EXPECT_NE(addFolder(QStringLiteral("f2"), QStringLiteral("f2")), QStringLiteral("<no error>"));
    EXPECT_NE(addFolder(QStringLiteral("f3"), SqlValue(), QStringLiteral("other")), QStringLiteral("<no error>"));
    EXPECT_EQ(addFolder(QStringLiteral("f4"), QStringLiteral("f1")), QStringLiteral("<no error>"));
    EXPECT_EQ(addNote(QStringLiteral("n1"), QStringLiteral("f4")), QStringLiteral("<no error>"));
    EXPECT_NE(addNote(QStringLiteral("n2"), SqlValue(), QStringLiteral("other")), QStringLiteral("<no error>"));
    // The block gives n1 something that depends on it, and gives the position update below a row
    // to fail on; an UPDATE that matches no row would succeed.
    db.run(QStringLiteral("INSERT INTO note_blocks VALUES ('b1', 'n1', 'c1', 0, '{}', 'metin')"));

    // Deletion is refused from the top down: f1 still holds f4, f4 still holds n1, and n1 still
    // holds b1.
    EXPECT_THROW(db.run(QStringLiteral("DELETE FROM note_folders WHERE id = 'f1'")), SqliteError);
    EXPECT_THROW(db.run(QStringLiteral("DELETE FROM note_folders WHERE id = 'f4'")), SqliteError);
    EXPECT_THROW(db.run(QStringLiteral("DELETE FROM note_documents WHERE id = 'n1'")), SqliteError);
    EXPECT_THROW(db.run(QStringLiteral("UPDATE note_blocks SET position = -1")), SqliteError);
}

TEST_F(NotesSchema, LinksHaveOneTargetAWellFormedIdAndAnImmutableIdentity)
{
    addNote(QStringLiteral("n1"), SqlValue());
    EXPECT_EQ(addLink(kLinkId, QStringLiteral("n1"), QStringLiteral("cat-1"), SqlValue()), QStringLiteral("<no error>"));
    const QString second = QStringLiteral("note-link:") + QString(64, QLatin1Char('0'));
    EXPECT_EQ(addLink(second, QStringLiteral("n1"), SqlValue(), QStringLiteral("idea-1")), QStringLiteral("<no error>"));

    const QString hex = QString(63, QLatin1Char('b'));
    const QString refused[] = {
        QStringLiteral("note-link:") + hex + QLatin1Char('B'), // upper-case digit
        QStringLiteral("note-line:") + hex + QLatin1Char('b'), // other prefix
        QStringLiteral("note-link:") + hex,                    // 73 characters
    };
    for (const QString &id : refused) {
        SCOPED_TRACE(id.toStdString());
        EXPECT_NE(addLink(id, QStringLiteral("n1"), QStringLiteral("cat-1"), SqlValue()), QStringLiteral("<no error>"));
    }
    // This id is well formed and not yet taken, so the refusals that follow cannot come from the
    // id.
    const QString third = QStringLiteral("note-link:") + QString(64, QLatin1Char('c'));
    EXPECT_NE(addLink(third, QStringLiteral("n1"), QStringLiteral("cat-1"), QStringLiteral("idea-1")),
              QStringLiteral("<no error>"));
    // A link without a target is refused as well; one of the two targets has to be set.
    EXPECT_NE(addLink(third, QStringLiteral("n1"), SqlValue(), SqlValue()), QStringLiteral("<no error>"));
    EXPECT_NE(addLink(third, QStringLiteral("n1"), QStringLiteral("cat-1"), SqlValue()),
              QStringLiteral("<no error>")); // the note already links this category

    // The second update would also leave its row without a target, which is refused above for
    // inserts. Comparing the exact message shows that the identity trigger answers before that
    // rule does.
    for (const char *update : {"UPDATE note_links SET category_sync_id = NULL, idea_sync_id = 'idea-1' WHERE "
                               "category_sync_id = 'cat-1'",
                               "UPDATE note_links SET note_id = 'n1', idea_sync_id = NULL WHERE idea_sync_id = 'idea-1'"}) {
        SCOPED_TRACE(update);
        EXPECT_EQ(errorMessage([&] { db.run(QString::fromUtf8(update)); }), QStringLiteral("note_link_identity_immutable"));
    }

    // Removing the category takes its link along and leaves the idea link, so the count drops from
    // 2 to 1.
    db.run(QStringLiteral("DELETE FROM categories"));
    EXPECT_EQ(db.count(QStringLiteral("SELECT count(*) FROM note_links")), 1);
    // The note has no blocks here, so its deletion succeeds and takes the remaining link with it.
    db.run(QStringLiteral("DELETE FROM note_documents"));
    EXPECT_EQ(db.count(QStringLiteral("SELECT count(*) FROM note_links")), 0);
}

} // namespace
} // namespace orvel
