/*
 * Gives note tests a planner database, a store bound to it, and helpers that build content, open
 * sessions, type and read back what was stored. A test makes a note with createNote, opens it with
 * openSession and edits through the session's controller. The results are then read from the store
 * or by SQL, apart from the session's own state. Store and session share one fixed clock.
 */
#pragma once

#include "core/errors/errors.h"
#include "data/planner_test_database.h"
#include "data/repositories/sqlite_notes_store.h"
#include "features/notes/session/note_document_session.h"
#include "features/notes/session/note_editing_pane.h"
#include "features/notes/pasted_note_lines.h"
#include "services/close/manual_delay.h"

#include <gtest/gtest.h>

namespace orvel::testing {

using namespace Qt::StringLiterals;

// A note in a real schema-91 file, opened into a session whose timers move only when the
// test advances them.
class NoteSessionTest : public ::testing::Test {
protected:
    static TextDocumentBlock paragraph(const QString &id, const QString &text, int depth = 0)
    {
        return TextDocumentBlock(id, depth, text, TextDocumentBlockType::paragraph, false, Instant::utc(2024, 3, 1));
    }
    // Columns holding the given blocks, under column ids no other call gave.
    TextDocumentContent columns(const QList<QList<TextDocumentBlock>> &blocks)
    {
        QList<TextDocumentColumn> result;
        // Raised before the ids are built: the first call gives n1-c1 and n1-c2, the second n2-c1.
        ++_contents;
        for (qsizetype i = 0; i < blocks.size(); ++i)
            result.push_back(TextDocumentColumn(u"n%1-c%2"_s.arg(_contents).arg(i + 1), 1.0, blocks[i]));
        return TextDocumentContent(result);
    }

    NoteDocument createNote(const TextDocumentContent &content)
    {
        return store.createDocument(binding, content, std::nullopt, QStringLiteral("Plan"));
    }
    std::unique_ptr<NoteDocumentSession> openSession(const NoteDocument &note)
    {
        return NoteDocumentSession::open(binding, note.summary.id(), store,
                                         NoteDocumentSessionOptions{.delay = delay.delay(), .clock = clock});
    }
    // Types the text one character after another, as keystrokes.
    static void type(EditorDocumentController &controller, const QString &text)
    {
        // A QChar is one UTF-16 unit, so a character outside the basic plane arrives as two edits.
        for (const QChar character : text)
            controller.replaceSelection(QString(character));
    }
    static void moveCaretToEnd(EditorDocumentController &controller)
    {
        // The offset after the last character; empty text gives 0.
        controller.setSelection(EditorTextSelection::collapsed(int(controller.value().text.size())));
    }

    std::vector<SqlRow> draftRows() { return db.query(QStringLiteral("SELECT * FROM local_note_drafts")); }
    qint64 storedRevision(const NoteDocument &note)
    {
        return db.count(QStringLiteral("SELECT revision FROM note_documents WHERE id = ?"), {note.summary.id()});
    }
    TextDocumentContent storedContent(const NoteDocument &note) { return store.open(binding, note.summary.id()).content; }
    std::vector<NoteDraftSummary> recoverableDrafts(const NoteDocument &note)
    {
        return store.listDrafts(binding, note.summary.id(), 10);
    }

    Clock clock = [] { return Instant::utc(2024, 3, 4, 10); };
    PlannerTestDatabase db;
    ManualDelay delay;
    // Members are built in this order: the store needs the database and clock above it, and the
    // binding needs the store.
    SqliteNotesStore store{db.database(), clock};
    NotesStoreSession binding = store.bind();

private:
    int _contents = 0;
};

} // namespace orvel::testing
