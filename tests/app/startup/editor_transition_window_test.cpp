/*
 * Runs editor transitions in the program's own window and checks what the user sees of them. A
 * transition pauses the registered editors, has them checkpoint, commits an operation and then
 * rebinds the workspace or asks for a recovery; meanwhile an overlay covers the workspace. Fake
 * editors and promises that the tests complete by hand hold a transition in a chosen phase for as
 * long as the checks need. The same coordinator serves the restore of a backup, so a restore is
 * refused while another transition is under way.
 */
#include "app/startup/started_program.h"
#include "core/database/files/database_checks.h"
#include "providers/focus/focus_timer_providers.h"
#include "providers/shell/editor_transition_providers.h"
#include "services/editor_transition/editor_transition_fakes.h"
#include "ui/widgets/widget_screenshot.h"
#include "process_events_until.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTest>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using testing::FakeEditor;
using testing::FakeEditorScript;

// The three messages are the outcomes told apart by the restore test: done, refused, and not
// started because something else is running.
const QString kRestored = u"Yedek geri yüklendi."_s;
const QString kNotRestored = u"Yedek geri yüklenmedi. Dosyayı kontrol edip yeniden deneyin; mevcut çalışma korunuyor."_s;
const QString kBusy = u"Başka bir hesap veya yedek işlemi sürüyor. Tamamlanmasını bekleyin."_s;

// The program's window with its workspace open, and the restore the settings page runs.
struct TransitionWindow {
    testing::StartedShell shell;
    QWidget *window = shell.open();
    std::shared_ptr<EditorTransitionCoordinator> coordinator =
        shell.container().controller(editorTransitionCoordinatorProvider);
    const QString databasePath = shell.files.database().databaseFilePath();

    // The settings page's order: the binding is captured before the file is chosen; the timer's
    // stop, the file and the message follow.
    QString restoreFrom(const QString &path)
    {
        const auto port = shell.container().read(editorDatabaseRestoreProvider);
        const EditorTransitionBinding expected = port->captureExpectation();
        const ProviderContainer &container = shell.container();
        const auto result = port->restore(
            [&container] {
                // The timer is stopped inside the callback, so the restore decides when that
                // happens. The ready future tells it that there is nothing to wait for.
                container.controller(focusTimerProvider)->stop();
                return UiFuture<void>::ready();
            },
            expected, path);
        // The restore may take up to 30 seconds. If it is still not done, the placeholder text is
        // returned instead of reading a result that is not there, and the caller's comparison
        // fails too.
        EXPECT_TRUE(testing::processEventsUntil([&] { return result.isDone(); }, 30000));
        return result.isDone() ? editorRestoreMessage(result.get()) : u"<no answer>"_s;
    }
    // Places a file in the database's own directory, which belongs to the test.
    QString sibling(const QString &name) const { return QFileInfo(databasePath).dir().filePath(name); }
    QString databaseBytes()
    {
        // The checkpoint moves committed pages from the write-ahead log into the main file and
        // empties the log. Without it the hash could miss changes that are still in the log.
        shell.files.execute(u"PRAGMA wal_checkpoint(TRUNCATE)"_s);
        return fileSha256(databasePath);
    }

    QWidget *overlay() const { return window->findChild<QWidget *>(u"editor-transition-overlay"_s); }
    QWidget *retained() const { return window->findChild<QWidget *>(u"editor-transition-retained-content"_s); }
    QString phaseText() const { return testing::labelText(*window, u"editor-transition-phase-text"_s); }
    QAbstractButton *retry() const { return window->findChild<QAbstractButton *>(u"editor-transition-retry"_s); }
};

// The restore as the settings page will run it, through the provider it will read, in the
// program's own window.
TEST(EditorTransitionWindow, RestoresThroughTheProviderAndTellsEachOutcome)
{
    TransitionWindow w;
    ASSERT_TRUE(w.window);
    // The marker tells whose data the database holds: it is "backup" when the copy is made and
    // "live" afterwards, so reading "backup" at the end proves that the restore took effect.
    w.shell.files.execute(u"INSERT INTO app_settings (key, value) VALUES ('test.marker', 'backup')"_s);
    const QString backup = w.sibling(u"picked.sqlite"_s);
    w.shell.files.database().createConsistentBackup(backup);
    w.shell.files.execute(u"UPDATE app_settings SET value = 'live' WHERE key = 'test.marker'"_s);
    const QString withTrigger = w.sibling(u"trigger.sqlite"_s);
    ASSERT_TRUE(QFile::copy(backup, withTrigger));
    {
        // The added trigger is the one difference between this file and the backup that is
        // accepted later, so its refusal comes from the trigger and not from damaged data.
        SqlConnection db = SqlConnection::open(withTrigger);
        db.execute(u"CREATE TRIGGER tasks_wipe AFTER INSERT ON tasks BEGIN DELETE FROM tags; END"_s);
        db.close();
    }

    // The live database cannot be its own backup.
    EXPECT_EQ(w.restoreFrom(w.databasePath), kNotRestored);
    // The hash is taken after the first refusal and compared after the second, with nothing else
    // written in between.
    const QString bytes = w.databaseBytes();
    EXPECT_EQ(w.restoreFrom(withTrigger), kNotRestored);
    EXPECT_EQ(w.databaseBytes(), bytes) << "the refused backup left the database as it was";
    // The epoch stays at zero, so neither refusal made the workspace bind anew.
    EXPECT_EQ(w.coordinator->rebindEpoch(), 0);

    // While another transition holds the editors, nothing starts.
    auto held = std::make_shared<FakeEditor>(u"held"_s, FakeEditorScript{.paused = std::nullopt});
    w.coordinator->registerParticipant(held);
    // The four callbacks are the operation, the reading of the current binding, the rebinding and
    // the recovery decision. Here they do nothing of their own, as the transition is needed just
    // to occupy the coordinator.
    const auto other = w.coordinator->run<int>(
        [](EditorTransitionCommitContext) { return UiFuture<int>::ready(0); },
        [&] { return UiFuture<EditorTransitionBinding>::ready(readEditorTransitionBinding(w.shell.files.database())); },
        [](const EditorTransitionBinding &) { return UiFuture<void>::ready(); },
        [] { return UiFuture<EditorTransitionRecoveryDecision>::ready({}); });
    EXPECT_EQ(w.restoreFrom(backup), kBusy);
    // The other callbacks answer at once, so this last open answer carries the transition to its
    // end within the call, and the next line can check it without waiting.
    held->last->pausedAnswer.complete(true);
    ASSERT_TRUE(other.isDone());
    // The fake has to leave before the next restore, which would otherwise wait for its pause
    // again.
    w.coordinator->unregisterParticipant(held);

    EXPECT_EQ(w.restoreFrom(backup), kRestored);
    // The other transition read the same binding before and after, so the count of one comes from
    // the restore alone.
    EXPECT_EQ(w.coordinator->rebindEpoch(), 1);
    EXPECT_EQ(w.shell.files.value(u"SELECT value FROM app_settings WHERE key = 'test.marker'"_s), SqlValue(u"backup"_s));
    EXPECT_FALSE(w.overlay()->isVisible());
    EXPECT_TRUE(w.retained()->isEnabled());
    testing::settle();
    EXPECT_TRUE(w.window->findChild<QWidget *>(u"workspace-tab-1"_s)->isVisible()) << "the workspace is back";
}

// Each phase of a transition as the window shows it; the workspace stays mounted, takes no
// input, and from the commit on is out of sight.
TEST(EditorTransitionWindow, TheBarrierShowsEachPhaseAndHoldsTheWorkspace)
{
    TransitionWindow w;
    ASSERT_TRUE(w.window);
    QWidget *tab = w.window->findChild<QWidget *>(u"workspace-tab-1"_s);
    ASSERT_TRUE(tab);
    // Both answers are left open, so the transition halts first at the pause and then at the
    // checkpoint.
    auto editor = std::make_shared<FakeEditor>(u"note"_s,
                                               FakeEditorScript{.paused = std::nullopt, .checkpoint = std::nullopt});
    w.coordinator->registerParticipant(editor);
    // A second top-level window of the workspace, to show that the barrier also covers open
    // dialogs.
    auto *dialog = new QDialog(w.window);
    dialog->show();

    // These two promises hold the commit and the rebinding open in the same way as the editor's
    // answers hold the first two phases.
    UiPromise<int> operation;
    UiPromise<void> rebind;
    std::optional<EditorTransitionCommitContext> context;
    // The callback below reads this variable by reference, so changing it later changes what the
    // transition finds as the current binding.
    EditorTransitionBinding binding = readEditorTransitionBinding(w.shell.files.database());
    const auto result = w.coordinator->run<int>(
        [&](EditorTransitionCommitContext commit) {
            context = commit;
            return operation.future();
        },
        [&] { return UiFuture<EditorTransitionBinding>::ready(binding); },
        [&](const EditorTransitionBinding &) { return rebind.future(); },
        [] { return UiFuture<EditorTransitionRecoveryDecision>::ready({}); });

    // Checks one phase: the overlay and its text, the blocked input, and whether the workspace can
    // be seen through the barrier. It is called while the transition is halted, so the window
    // stays in that phase during the checks.
    const auto shows = [&](const char *name, const QString &text, bool workspaceSeen) {
        SCOPED_TRACE(name);
        testing::settle();
        EXPECT_TRUE(w.overlay()->isVisible());
        EXPECT_EQ(w.phaseText(), text);
        EXPECT_FALSE(w.retained()->isEnabled()) << "no input reaches the workspace";
        EXPECT_FALSE(dialog->isEnabled()) << "nor the window's dialogs";
        EXPECT_TRUE(tab->isVisibleTo(w.retained())) << "the workspace stays mounted";
        // The centre of the tab is turned into window coordinates, and the widget found at that
        // point must lie outside the workspace, although the tab itself is still there.
        const QPoint middle = tab->mapTo(w.window, tab->rect().center());
        EXPECT_FALSE(w.retained()->isAncestorOf(w.window->childAt(middle))) << "the overlay takes the pointer";
        // Without any focus widget this holds too, as no widget is the ancestor of null.
        EXPECT_FALSE(w.retained()->isAncestorOf(QApplication::focusWidget()));
        // Where the workspace shows through, the dimmed barrier lets its pixels vary; hidden,
        // the corner is one flat colour.
        const QImage picture = w.window->grab().toImage();
        // One point lies 3 pixels in from the lower right corner, the other at 40 pixels from the
        // left and half the height, over the sidebar. Different colours mean that the workspace
        // shows through; equal ones mean that it is hidden.
        const QColor corner = picture.pixelColor(picture.width() - 3, picture.height() - 3);
        const QColor sidebar = picture.pixelColor(40, picture.height() / 2);
        EXPECT_EQ(corner != sidebar, workspaceSeen);
        EXPECT_TRUE(testing::saveScreenshot(*w.window, u"editor_transition_"_s + QString::fromLatin1(name)));
    };
    shows("freezing", u"Düzenleyiciler duraklatılıyor…"_s, true);
    // Each completed answer moves the transition on to the next open one, so these steps must keep
    // the order of the phases.
    editor->last->pausedAnswer.complete(true);
    shows("checkpointing", u"Taslaklar güvenle saklanıyor…"_s, true);
    editor->last->checkpointAnswer.complete(true);
    shows("committing", u"İşlem tamamlanıyor…"_s, false);
    // The binding is changed before the operation completes, so the transition finds another one
    // after the commit and has to rebind.
    binding = EditorTransitionBinding(u"device-after"_s, std::nullopt, std::nullopt, 7);
    operation.complete(3);
    shows("rebinding", u"Çalışma alanı yeniden hazırlanıyor…"_s, false);
    // The editor is retired while the rebinding is still open, so it belongs to the old binding
    // and is not carried over.
    EXPECT_EQ(editor->retirements, 1);
    rebind.complete();
    // No waiting is needed: completing the last promise finishes the transition within the call.
    ASSERT_TRUE(result.isDone());
    EXPECT_EQ(result.get().status, EditorTransitionStatus::completed);
    testing::settle();
    EXPECT_FALSE(w.overlay()->isVisible());
    EXPECT_TRUE(w.retained()->isEnabled());
    EXPECT_TRUE(dialog->isEnabled());
    dialog->reject();
}

TEST(EditorTransitionWindow, RecoveryRequiredOffersTheSafeRecoveryUntilItSettles)
{
    TransitionWindow w;
    ASSERT_TRUE(w.window);
    // With the default script the fake answers by itself, so the transition reaches the operation
    // without help from the test.
    auto editor = std::make_shared<FakeEditor>(u"note"_s);
    w.coordinator->registerParticipant(editor);
    const EditorTransitionBinding binding = readEditorTransitionBinding(w.shell.files.database());
    // A promise can be completed once, so each attempt at recovery puts a fresh one in here. It is
    // empty until the first attempt, which shows that recovery does not start on its own.
    std::optional<UiPromise<EditorTransitionRecoveryDecision>> decision;
    const auto result = w.coordinator->run<int>(
        [](EditorTransitionCommitContext commit) -> UiFuture<int> {
            // Marking the change as dispatched before the error makes the outcome uncertain: the
            // operation may have taken effect. The transition therefore ends in recovery required
            // and keeps the editors closed.
            commit.markMutationDispatched();
            throw StateError(u"the outcome is open"_s);
        },
        [&] { return UiFuture<EditorTransitionBinding>::ready(binding); },
        [](const EditorTransitionBinding &) { return UiFuture<void>::ready(); },
        [&] {
            decision.emplace();
            return decision->future();
        });
    // The result is already given here, while the overlay stays up and the recovery goes on
    // through its button.
    ASSERT_EQ(result.get().status, EditorTransitionStatus::recoveryRequired);
    testing::settle();
    EXPECT_EQ(w.phaseText(), u"İşlem sonucu doğrulanamadı. Düzenleyiciler güvenlik için kapalı tutuluyor."_s);
    EXPECT_EQ(testing::labelText(*w.window, u"editor-transition-recovery-detail"_s),
              u"İşlem yeniden gönderilmez. Sonuç denetlenir; gerekirse doğrulanmış güvenlik yedeğinden önceki çalışma "
              "kurtarılır."_s);
    EXPECT_TRUE(w.window->findChild<QWidget *>(u"editor-transition-icon"_s)->isVisible());
    EXPECT_FALSE(w.window->findChild<QWidget *>(u"editor-transition-progress"_s)->isVisible());
    ASSERT_TRUE(w.retry());
    EXPECT_EQ(w.retry()->text(), u"Güvenli kurtarmayı dene"_s);
    EXPECT_TRUE(w.retry()->isEnabled());
    EXPECT_TRUE(testing::saveScreenshot(*w.window, u"editor_transition_recovery_required"_s));

    QTest::mouseClick(w.retry(), Qt::LeftButton);
    // The click calls the recovery callback directly, so the promise is there as soon as the click
    // returns.
    ASSERT_TRUE(decision);
    EXPECT_FALSE(w.retry()->isEnabled()) << "disabled while the retry runs";
    EXPECT_TRUE(testing::saveScreenshot(*w.window, u"editor_transition_recovery_retrying"_s));
    // An unresolved answer changes nothing but the button: it can be pressed again, the overlay
    // stays and the editor is not resumed.
    decision->complete({EditorTransitionRecoveryAction::unresolved, std::nullopt});
    EXPECT_TRUE(w.retry()->isEnabled());
    EXPECT_TRUE(w.overlay()->isVisible());
    EXPECT_EQ(editor->resumes, 0);

    QTest::mouseClick(w.retry(), Qt::LeftButton);
    // The second attempt names the binding that was read before the transition, so the same editor
    // can go on: it is resumed once and the coordinator is idle again.
    decision->complete({EditorTransitionRecoveryAction::resumeVerifiedSameOwner, binding});
    EXPECT_EQ(w.coordinator->phase(), EditorTransitionPhase::idle);
    EXPECT_EQ(editor->resumes, 1);
    testing::settle();
    EXPECT_FALSE(w.overlay()->isVisible());
}

// An editor that never answers cannot keep the window open: it closes through its handshake.
TEST(EditorTransitionWindow, TheWindowClosesWhileAnEditorIsStuck)
{
    TransitionWindow w;
    ASSERT_TRUE(w.window);
    // The pause is never answered in this test, so the transition cannot leave its first phase.
    auto stuck = std::make_shared<FakeEditor>(u"stuck"_s, FakeEditorScript{.paused = std::nullopt});
    w.coordinator->registerParticipant(stuck);
    const auto result = w.coordinator->run<int>(
        [](EditorTransitionCommitContext) { return UiFuture<int>::ready(0); },
        [&] { return UiFuture<EditorTransitionBinding>::ready(readEditorTransitionBinding(w.shell.files.database())); },
        [](const EditorTransitionBinding &) { return UiFuture<void>::ready(); },
        [] { return UiFuture<EditorTransitionRecoveryDecision>::ready({}); });
    testing::settle();
    ASSERT_TRUE(w.overlay()->isVisible());
    w.window->close();
    EXPECT_TRUE(testing::waitUntil([&] { return !w.window->isVisible(); }));
    // The transition is still open after the window has gone, so the window did not close because
    // the editor answered after all.
    EXPECT_FALSE(result.isDone());
}

} // namespace
} // namespace orvel
