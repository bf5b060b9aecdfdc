#pragma once

#include "data/planner_test_database.h"
#include "data/repositories/sqlite_notes_store.h"
#include "domain/models/notes/note_stored_time.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace orvel::testing {

inline const QString kNoteStale = QStringLiteral("Not başka bir yerde değişti. Yeniden açın.");

// A notes store on a fresh schema-91 database with a clock and an id source the test
// sets: ids are "id-0001", "id-0002", … in the order the store asks for them.
class NotesStoreTest : public ::testing::Test {
protected:
    static TextDocumentBlock block(const QString &id, const QString &text,
                                   std::optional<DocumentTable> table = std::nullopt)
    {
        return TextDocumentBlock(id, 0, text, TextDocumentBlockType::paragraph, false, Instant::utc(2024, 3, 1),
                                 DocumentTextFormat(), std::move(table));
    }
    // One column `columnId` holding `blocks`. Every id of a content belongs to one note,
    // column ids included.
    static TextDocumentContent content(const QString &columnId, QList<TextDocumentBlock> blocks)
    {
        return TextDocumentContent({TextDocumentColumn(columnId, 1.0, std::move(blocks))});
    }
    // One column "<prefix>-col" with blocks "<prefix>-1" … "<prefix>-<count>" whose texts
    // are "Satır 1" ….
    static TextDocumentContent numbered(const QString &prefix, int count)
    {
        QList<TextDocumentBlock> blocks;
        for (int i = 1; i <= count; ++i)
            blocks.push_back(block(QStringLiteral("%1-%2").arg(prefix).arg(i), QStringLiteral("Satır %1").arg(i)));
        return content(prefix + QStringLiteral("-col"), std::move(blocks));
    }
    NoteDocument note(const QString &title, const TextDocumentContent &body = numbered(QStringLiteral("b"), 1),
                      const std::optional<QString> &folderId = std::nullopt)
    {
        return store.createDocument(binding, body, folderId, title);
    }

    qint64 count(const QString &sql, const std::vector<SqlValue> &params = {}) { return db.count(sql, params); }
    qint64 revisions(const QString &noteId)
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM local_note_revisions WHERE document_id = ?"), {noteId});
    }
    // Every row of the note tables as text, to show that a refused call wrote nothing.
    QStringList noteTables()
    {
        QStringList rows;
        for (const char *table : {"note_folders", "note_documents", "note_blocks", "note_content_identities",
                                  "local_note_revisions", "local_document_snapshot_blobs", "local_note_drafts",
                                  "note_links", "sync_outbox"})
            for (const SqlRow &row : db.query(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(QString::fromLatin1(table)))) {
                QStringList values;
                for (const auto &[column, value] : row.entries())
                    values << value.debugText();
                rows << QString::fromLatin1(table) + QStringLiteral(": ") + values.join(QStringLiteral(", "));
            }
        return rows;
    }

    Instant now = Instant::utc(2024, 3, 4, 10);
    int issuedIds = 0;
    PlannerTestDatabase db;
    SqliteNotesStore sqliteStore{db.database(), [this] { return now; },
                                 [this] { return QStringLiteral("id-%1").arg(++issuedIds, 4, 10, QLatin1Char('0')); }};
    // The store as the screens see it.
    NotesStorePort &store = sqliteStore;
    NotesStoreSession binding = store.bind();
};

} // namespace orvel::testing
