#pragma once

#include "features/shared/document/creator_native_document_editor.h"
#include "editor/session/document_editing_session.h"
#include "note_document_page_fixture.h"

#include <QProcess>

namespace orvel::testing {

// The note page beside another process on the same file (ORVEL_NOTE_SESSION_TYPIST_PATH): a
// second window that types and saves the same note, or a run killed while typing.
class NoteOtherProcessTest : public NoteDocumentPageTest {
protected:
    // Runs the other process: it types `text` at the end of the note and answers `answer`.
    static void otherProcessTypes(const NoteDocument &note, const QString &text, const QByteArray &answer,
                                  QProcess &child, const QStringList &mode = {})
    {
        child.start(QStringLiteral(ORVEL_NOTE_SESSION_TYPIST_PATH), QStringList{note.summary.id(), text} + mode);
        ASSERT_TRUE(child.waitForReadyRead(20000)) << child.readAllStandardError().toStdString();
        ASSERT_EQ(child.readLine().trimmed(), answer);
    }
    static void stop(QProcess &child)
    {
        child.kill();
        ASSERT_TRUE(child.waitForFinished(10000));
    }
    // What the route host does when the data watcher sees the other window's write.
    void follow()
    {
        NoteDocumentPageParameters next = page->parameters();
        ++next.dataRevision;
        page->setParameters(next);
        settle();
    }
    // The note open here while the other window types " B" at its end and saves; this window
    // follows that save into the conflict, its caret at the end.
    NoteDocument openBesideTheOtherWindowsSave()
    {
        const NoteDocument note = createNote(columns({{paragraph(u"a1"_s, u"Plan"_s)}}));
        open(note);
        moveCaretToEnd(controller());
        QProcess other;
        otherProcessTypes(note, u" B"_s, "saved", other, {u"save"_s});
        stop(other);
        follow();
        return note;
    }
    EditorDocumentController &controller(int column = 0) { return page->paneEditor(column)->session().document(); }
    QStringList draftTexts(const NoteDocument &note)
    {
        QStringList texts;
        for (const NoteDraftSummary &draft : recoverableDrafts(note))
            texts << store.readDraft(binding, note.summary.id(), draft.id).content.plainText();
        return texts;
    }
};

} // namespace orvel::testing
