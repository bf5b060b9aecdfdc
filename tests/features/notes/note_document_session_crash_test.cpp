#include "features/notes/note_session_fixture.h"

#include <QProcess>
#include <QThread>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// A program killed 200 ms after the last keystroke has written the crash draft: the next
// start of the note lists it with everything typed, while the note itself is not saved yet.
class NoteSessionCrashTest : public testing::NoteSessionTest {};

TEST_F(NoteSessionCrashTest, AProgramKilledAfterTypingLeavesTheTypedTextInTheDraft)
{
    for (int run = 1; run <= 20; ++run) {
        SCOPED_TRACE(run);
        const NoteDocument note = createNote(columns({{paragraph(u"crash-%1"_s.arg(run), u"Not"_s)}}));
        const QString typed = u" çökmeden önce %1"_s.arg(run);

        QProcess child;
        child.start(QStringLiteral(ORVEL_NOTE_SESSION_TYPIST_PATH), {note.summary.id(), typed});
        ASSERT_TRUE(child.waitForReadyRead(20000)) << child.readAllStandardError().toStdString();
        ASSERT_EQ(child.readLine().trimmed(), "typed");
        QThread::msleep(200);
        child.kill();
        ASSERT_TRUE(child.waitForFinished(10000));
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit);

        auto nextStart = openSession(note);
        ASSERT_EQ(nextStart->recoveryDrafts().size(), 1u);
        const NoteDraftPreview draft = store.readDraft(binding, note.summary.id(), nextStart->recoveryDrafts()[0].id);
        EXPECT_EQ(draft.content.plainText(), u"Not"_s + typed);
        EXPECT_EQ(storedRevision(note), 1);
    }
}

} // namespace
} // namespace orvel
