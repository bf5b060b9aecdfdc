/*
 * Checks how an editor's input is held during a transition and how it is given back or ended for
 * good. Freezing an owning editor yields a pause: paused tells whether it took hold, checkpoint
 * stores the column, and then resume returns the input or retire ends the editing. A pause can
 * also be refused or blocked, and the tests tell these apart by what paused, canResume and
 * isCurrent answer. A hosted editor refuses to be frozen itself and instead follows its host,
 * which suspends the input under a lease of its own.
 */
#include "features/shared/document/creator_native_document_editor_fixture.h"

#include "features/shared/document/dialogs/creator_text_style_dialog.h"

#include <QDialog>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using testing::HostedEditorPage;
using testing::ideaTask;

// Starts each test with an open editor that owns its session and holds the single row "giriş".
class NativeEditorPauseTest : public testing::OwningEditorTest {
protected:
    // The base set-up has to run first, because openEditor builds the journal on the base
    // fixture's store.
    void SetUp() override
    {
        OwningEditorTest::SetUp();
        editor = openEditor({ideaTask(12, u"giriş"_s)});
    }
    EditorDocumentController &controller() { return editor->session().document(); }
    // A keystroke through the editor's surface; a frozen editor takes none.
    void type(const QString &text)
    {
        // The caret is placed through the controller, which works while frozen too; the keys then
        // go through the surface, so only they show whether input is taken.
        controller().setSelection(EditorTextSelection::collapsed(int(controller().value().text.size())));
        editor->activateWindow();
        QApplication::setActiveWindow(editor.get());
        editor->surface()->setFocus();
        QApplication::processEvents();
        QTest::keyClicks(editor->surface(), text);
    }

    // As a member of the derived class it is destroyed before the base fixture's document, which
    // its closing save still needs.
    std::unique_ptr<CreatorNativeDocumentEditor> editor;
};

TEST_F(NativeEditorPauseTest, FreezeHoldsTheInputUntilResumeGivesItBack)
{
    type(u"!"_s);
    const std::shared_ptr<EditorTransitionPause> pause = editor->freeze();
    EXPECT_EQ(editor->freeze(), pause) << "a second freeze answers the same pause";
    EXPECT_TRUE(editor->isFrozen());
    EXPECT_TRUE(controller().inputSuspended());
    type(u"x"_s);
    EXPECT_EQ(controller().value().text, u"giriş!"_s) << "no input while frozen";
    EXPECT_FALSE(editor->flush());
    EXPECT_FALSE(editor->findChild<QToolButton *>(u"creator-paper-mode-toggle"_s)->isEnabled());

    // The answer has to be true before the pause is used further; a refused pause gives false
    // here.
    ASSERT_TRUE(pause->paused().get());
    EXPECT_TRUE(pause->isCurrent());
    // The "!" typed before the freeze is still unsaved, so the checkpoint makes exactly one save
    // although the editor's own flush is refused.
    EXPECT_TRUE(pause->checkpoint().get());
    EXPECT_EQ(document.calls, 1) << "the checkpoint stores the column as shown";
    EXPECT_TRUE(pause->resume());
    // Resuming twice is harmless: the second call answers true and the input stays free.
    EXPECT_TRUE(pause->resume()) << "and again";
    EXPECT_FALSE(editor->isFrozen());
    EXPECT_FALSE(controller().inputSuspended());
    EXPECT_TRUE(editor->findChild<QToolButton *>(u"creator-paper-mode-toggle"_s)->isEnabled());
    type(u"y"_s);
    EXPECT_EQ(controller().value().text, u"giriş!y"_s);
    // The old pause is still held here, so the new one cannot share its address and the comparison
    // is meaningful.
    EXPECT_NE(editor->freeze(), pause) << "after a resume the next freeze starts afresh";
}

TEST_F(NativeEditorPauseTest, RetireKeepsTheLeaseAndEveryLaterFreezeIsRejected)
{
    const std::shared_ptr<EditorTransitionPause> pause = editor->freeze();
    ASSERT_TRUE(pause->paused().get());
    // Retiring needs a stored checkpoint first; once that exists, repeated calls keep answering
    // true.
    EXPECT_FALSE(pause->retire()) << "not before a checkpoint";
    ASSERT_TRUE(pause->checkpoint().get());
    EXPECT_TRUE(pause->retire());
    EXPECT_TRUE(pause->retire());
    EXPECT_TRUE(controller().inputSuspended()) << "the retired document stays suspended";
    EXPECT_FALSE(pause->canResume());
    // A rejected freeze still returns a pause object, not null; its paused answer is false.
    const std::shared_ptr<EditorTransitionPause> later = editor->freeze();
    EXPECT_FALSE(later->paused().get());
    EXPECT_FALSE(later->isCurrent());
}

TEST_F(NativeEditorPauseTest, TasksArrivingWhileFrozenWaitAndAnEarlierCheckpointStaysRecorded)
{
    const std::shared_ptr<EditorTransitionPause> pause = editor->freeze();
    ASSERT_TRUE(pause->paused().get());
    ASSERT_TRUE(pause->checkpoint().get());
    // New tasks for a frozen editor are set aside: the text stays "giriş", and a new checkpoint is
    // refused because the column shown is no longer the latest.
    editor->setTasks({ideaTask(12, u"uzak"_s)});
    EXPECT_FALSE(pause->isCurrent()) << "waiting tasks";
    EXPECT_FALSE(pause->checkpoint().get());
    EXPECT_EQ(controller().value().text, u"giriş"_s);
    EXPECT_TRUE(pause->retire()) << "the first checkpoint still counts";

    auto second = openEditor({ideaTask(12, u"giriş"_s)});
    // This pause takes no checkpoint, so the waiting tasks are followed through a resume instead
    // of a retire.
    const std::shared_ptr<EditorTransitionPause> resumable = second->freeze();
    ASSERT_TRUE(resumable->paused().get());
    second->setTasks({ideaTask(12, u"uzak"_s)});
    EXPECT_EQ(second->session().document().value().text, u"giriş"_s);
    EXPECT_TRUE(resumable->resume());
    EXPECT_EQ(second->session().document().value().text, u"uzak"_s) << "applied once the input resumed";
}

TEST_F(NativeEditorPauseTest, AnotherLeaseOrAClosedEditorChangesWhatThePauseMayDo)
{
    const std::shared_ptr<EditorTransitionPause> pause = editor->freeze();
    ASSERT_TRUE(pause->paused().get());
    // A second lease on the same document makes the pause outdated, so it may no longer resume the
    // input on its own.
    const std::shared_ptr<EditorInputLease> foreign = controller().suspendInput();
    EXPECT_FALSE(pause->isCurrent()) << "the input generation moved";
    EXPECT_FALSE(pause->resume());
    foreign->release();

    // An editor closed while frozen leaves its session to the pause, which closes it after
    // the resume: the last edit is saved then.
    auto frozen = openEditor({ideaTask(12, u"giriş"_s)});
    frozen->session().document().setSelection(EditorTextSelection::collapsed(5));
    frozen->session().document().replaceSelection(u" son"_s);
    const std::shared_ptr<EditorTransitionPause> kept = frozen->freeze();
    ASSERT_TRUE(kept->paused().get());
    // A baseline, so that the checks below count only the saves made after the editor was frozen.
    const int calls = document.calls;
    // The session survives its editor here because the pause holds it. Without the pause, closing
    // an owning editor would save at once.
    frozen.reset();
    EXPECT_EQ(document.calls, calls) << "nothing saves during the transition";
    EXPECT_TRUE(kept->isCurrent());
    EXPECT_TRUE(kept->resume());
    EXPECT_EQ(document.calls, calls + 1);
    // The save is checked against the one task the column started with.
    EXPECT_EQ(document.lastExpected.size(), 1);
}

TEST_F(NativeEditorPauseTest, AnOpenDialogBlocksTheTransition)
{
    // The style button works on a selection; offsets 0 to 3 cover "gir". Its dialog stays open for
    // the rest of the test.
    controller().setSelection(EditorTextSelection::range(0, 3));
    QTest::mouseClick(editor->findChild<QToolButton *>(u"creator-format-inline-style"_s), Qt::LeftButton);
    EXPECT_FALSE(editor->prepareForTransition(controller()));
    const std::shared_ptr<EditorTransitionPause> blocked = editor->freeze();
    // Unlike a rejected pause, a blocked one answers true here and can be resumed, but it refuses
    // both the checkpoint and the retire.
    EXPECT_TRUE(blocked->paused().get());
    EXPECT_FALSE(blocked->checkpoint().get());
    EXPECT_FALSE(blocked->isCurrent());
    EXPECT_TRUE(blocked->canResume());
    EXPECT_TRUE(blocked->resume());
    EXPECT_FALSE(blocked->retire());
    EXPECT_FALSE(controller().inputSuspended()) << "a blocked pause holds nothing";
}

TEST(CreatorNativeDocumentEditorTransitions, AHostedEditorIsTakenThroughByItsHost)
{
    HostedEditorPage f({ideaTask(12, u"giriş"_s)});
    // The session belongs to the host, so the editor may not pause it alone and hands out a
    // rejected pause.
    const std::shared_ptr<EditorTransitionPause> rejected = f.editor->freeze();
    EXPECT_FALSE(rejected->paused().get());
    EXPECT_FALSE(rejected->canResume());

    // The host's hooks: admit, suspend under the host's lease, resume once it is released.
    EXPECT_TRUE(f.editor->prepareForTransition(f.controller()));
    // The host takes its lease before the editor is told to suspend, and releases it before the
    // editor may resume. In the other order the resume is refused and the editor stays frozen.
    const std::shared_ptr<EditorInputLease> lease = f.controller().suspendInput();
    EXPECT_TRUE(f.editor->suspendInputForTransition(f.controller()));
    EXPECT_TRUE(f.editor->isFrozen());
    EXPECT_FALSE(f.editor->flush());
    EXPECT_FALSE(f.editor->resumeInputAfterTransition(f.controller())) << "the lease is still held";
    lease->release();
    EXPECT_TRUE(f.editor->resumeInputAfterTransition(f.controller()));
    EXPECT_FALSE(f.editor->isFrozen());

    // A conflict keeps the host from pausing this editor.
    f.typeAtEnd(u"!"_s);
    f.session->receiveTasks({ideaTask(12, u"uzak"_s)});
    EXPECT_FALSE(f.editor->prepareForTransition(f.controller()));
}

} // namespace
} // namespace orvel
