#include "features/creator/workspace/creator_document_workspace_fixture.h"

#include "features/shared/recovery/creator_recovery_history.h"
#include "providers/creator/creator_read_model_providers.h"
#include "providers/creator/creator_recovery_port_providers.h"
#include "services/editor_transition/editor_transition_participant.h"
#include "services/recovery/document_recovery_journal.h"

#include <QProcess>
#include <QPushButton>

namespace orvel {
namespace {

// The workspace with its recovery ports, over the real file's recovery tables.
class CreatorDocumentWorkspaceRecoveryTest : public testing::CreatorDocumentWorkspaceFixture {
protected:
    // Chooses the entry in the open recovery dialog, as a click on its row does.
    static void chooseEntry(QDialog &dialog, const CreatorRecoveryItem &item)
    {
        clickRow(dialog, u"creator-document-recovery-list"_s, u"creator-document-recovery-item-"_s + item.id);
    }
    QList<CreatorRecoveryItem> history()
    {
        return creatorRecoveryHistory(*container.read(creatorRecoveryPortProvider), ideaId);
    }
    void openHistory()
    {
        find<QAbstractButton>(u"creator-document-recovery-open"_s)->click();
        testing::settle();
    }
    // Restores `item` through the history dialog and its confirmation.
    void restore(const CreatorRecoveryItem &item)
    {
        openHistory();
        QDialog *dialog = shownDialog(u"creator-document-recovery-dialog"_s);
        ASSERT_TRUE(dialog);
        restoreIn(*dialog, item);
    }
    void restoreIn(QDialog &dialog, const CreatorRecoveryItem &item)
    {
        chooseEntry(dialog, item);
        dialog.findChild<QPushButton *>(u"creator-document-recovery-restore"_s)->click();
        QApplication::processEvents();
        QDialog *confirmation = shownDialog(u"creator-document-recovery-confirmation"_s);
        ASSERT_TRUE(confirmation);
        confirmation->findChild<QPushButton *>(u"creator-document-recovery-confirm"_s)->click();
        testing::settle();
    }
    QString recoveryLineText() const
    {
        return find<QWidget>(u"creator-document-recovery-line"_s)
                   ? find<QLabel>(u"creator-document-recovery-message"_s)->text()
                   : QString();
    }
    QAbstractButton *recoveryLineAction() const { return find<QAbstractButton>(u"creator-document-recovery-action"_s); }
    // Once the editor shows the change made elsewhere: its "Güncel belgeyi yükle", confirmed.
    void confirmReload(CreatorNativeDocumentEditor &editor)
    {
        auto *status = editor.findChild<QLabel *>(u"creator-editor-status"_s);
        ASSERT_TRUE(testing::waitUntil([&] { return status->text() == u"Dış değişiklik var · taslak korunuyor"_s; }));
        editor.findChild<QPushButton *>(u"creator-editor-status-action"_s)->click();
        QApplication::processEvents();
        QDialog *confirm = shownDialog(u"creator-reload-dialog"_s);
        ASSERT_TRUE(confirm);
        confirm->findChild<QPushButton *>(u"creator-reload-confirm"_s)->click();
    }
};

// The real reading of the stored document, counted.
class CountingDocumentRecovery final : public CreatorDocumentRecoveryPort {
public:
    explicit CountingDocumentRecovery(std::shared_ptr<CreatorDocumentRecoveryPort> real) : _real(std::move(real)) {}

    int reads = 0;

    CreatorDocumentRecoveryTarget readTarget(const DocumentDraftSession &session) override
    {
        ++reads;
        return _real->readTarget(session);
    }
    CreatorDocumentRecoveryResult restore(const std::optional<Json> &targetLayout,
                                          const QList<CreatorIdeaTask> &targetTasks,
                                          const DocumentRevisionSnapshot &previewed,
                                          const DocumentRevisionSnapshot &targetSnapshot,
                                          const DocumentDraftSession &session,
                                          const DocumentRecoveryReference &reference) override
    {
        return _real->restore(targetLayout, targetTasks, previewed, targetSnapshot, session, reference);
    }
    CreatorDocumentRecoveryResult createCopy(const DocumentRevisionSnapshot &previewed,
                                             const DocumentDraftSession &session,
                                             const DocumentRecoveryReference &reference) override
    {
        return _real->createCopy(previewed, session, reference);
    }

private:
    std::shared_ptr<CreatorDocumentRecoveryPort> _real;
};

TEST_F(CreatorDocumentWorkspaceRecoveryTest, ADraftIsWrittenWhileTypingAndMarkedSavedAfterTheVerifiedSave)
{
    open(1000, 700, true);
    // Opening stores a checkpoint revision of the saved state.
    EXPECT_EQ(revisionCount(), 1);
    EXPECT_TRUE(drafts().empty());
    EXPECT_FALSE(find<QWidget>(u"creator-document-recovery-line"_s));

    typeAtEnd(*workspace->paneEditor(0), u" taslak"_s);
    QTest::qWait(200);
    std::vector<DraftRow> rows = drafts();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_GT(rows[0].draftSequence, rows[0].savedSequence);
    ASSERT_TRUE(rows[0].draftJson);
    EXPECT_TRUE(rows[0].draftJson->contains(u"Kapanış taslak"_s));
    EXPECT_EQ(storedTitles(), (QStringList{u"Giriş"_s, u"Kapanış"_s}));

    ASSERT_TRUE(workspace->flush());
    EXPECT_EQ(storedTitles(), (QStringList{u"Giriş"_s, u"Kapanış taslak"_s}));
    rows = drafts();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_FALSE(rows[0].draftJson);
    EXPECT_EQ(rows[0].savedSequence, rows[0].draftSequence);
    // The flush's checkpoint holds the saved text; a second one with nothing new adds nothing.
    EXPECT_EQ(revisionCount(), 2);
    ASSERT_TRUE(workspace->flush());
    EXPECT_EQ(revisionCount(), 2);
    EXPECT_FALSE(workspace->recoveryMessage());
    EXPECT_EQ(workspace->recoverableDraftCount(), 0);
}

// The first keystroke's draft takes the columns nobody typed in from their open editors: they
// still hold the stored blocks, bound to their stored identities.
TEST_F(CreatorDocumentWorkspaceRecoveryTest, TheFirstDraftHoldsTheUntouchedColumnAsStored)
{
    open(1400, 700, true);
    workspace->setColumnCount(2);
    testing::settle();
    CreatorNativeDocumentEditor *second = shownEditor(1);
    ASSERT_TRUE(second);
    typeAtEnd(*second, u"Kurgu"_s);
    ASSERT_TRUE(testing::waitUntil([&] { return !drafts().empty() && drafts().front().draftJson; }));
    const std::vector<DraftRow> rows = drafts();
    ASSERT_EQ(rows.size(), 1u);
    ASSERT_TRUE(rows[0].draftJson);
    const DocumentRevisionSnapshot draft = DocumentRevisionSnapshot::fromJson(Json::parse(rows[0].draftJson->toStdString()));
    ASSERT_EQ(draft.columns().size(), 2);
    QStringList untouched;
    for (const DocumentRevisionBlock &block : draft.columns()[0].blocks()) {
        untouched << block.text();
        EXPECT_TRUE(block.syncId() && block.key() == u"persisted:"_s + *block.syncId()) << block.key().toStdString();
    }
    EXPECT_EQ(untouched, (QStringList{u"Giriş"_s, u"Kapanış"_s}));
    ASSERT_EQ(draft.columns()[1].blocks().size(), 1);
    EXPECT_EQ(draft.columns()[1].blocks()[0].text(), u"Kurgu"_s);
}

// Restoring the opening version replaces the document and starts a new draft session; a copy
// of another version becomes an idea of its own and leaves the open document as it was.
TEST_F(CreatorDocumentWorkspaceRecoveryTest, TheHistoryRestoresAVersionAndCopiesAnother)
{
    open(1000, 700, true);
    captureSnackBars();
    typeAtEnd(*workspace->paneEditor(0), u" bir"_s);
    ASSERT_TRUE(workspace->flush());
    typeAtEnd(*workspace->paneEditor(0), u" iki"_s);
    ASSERT_TRUE(workspace->flush());
    const QList<CreatorRecoveryItem> entries = history();
    ASSERT_EQ(entries.size(), 3);
    ASSERT_TRUE(workspace->recoveryJournal());
    const QString sessionBefore = workspace->recoveryJournal()->session().sessionId();

    openHistory();
    QDialog *dialog = shownDialog(u"creator-document-recovery-dialog"_s);
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(workspace->flush()) << "nothing is saved while the history runs";
    restoreIn(*dialog, entries.back());

    EXPECT_EQ(snackBars, QStringList{u"Sürüm geri yüklendi. Önceki metinler Kurtarma ve geçmiş bölümünde korundu."_s});
    EXPECT_EQ(storedTitles(), (QStringList{u"Giriş"_s, u"Kapanış"_s}));
    ASSERT_TRUE(workspace->paneEditor(0));
    EXPECT_EQ(editorText(0), u"Giriş\nKapanış"_s);
    ASSERT_TRUE(workspace->recoveryJournal());
    EXPECT_NE(workspace->recoveryJournal()->session().sessionId(), sessionBefore);
    EXPECT_FALSE(workspace->recoveryMessage());
    typeAtEnd(*workspace->paneEditor(0), u" sonra"_s);
    EXPECT_TRUE(workspace->flush());
    EXPECT_EQ(storedTitles(), (QStringList{u"Giriş"_s, u"Kapanış sonra"_s}));

    const qint64 ideasBefore = files.count(u"SELECT COUNT(*) FROM creator_content_ideas"_s);
    openHistory();
    dialog = shownDialog(u"creator-document-recovery-dialog"_s);
    ASSERT_TRUE(dialog);
    chooseEntry(*dialog, entries[1]);
    dialog->findChild<QPushButton *>(u"creator-document-recovery-copy"_s)->click();
    testing::settle();

    EXPECT_EQ(files.count(u"SELECT COUNT(*) FROM creator_content_ideas"_s), ideasBefore + 1);
    const QString copyTitle =
        files.query(u"SELECT title FROM creator_content_ideas WHERE id != ? ORDER BY id DESC LIMIT 1"_s, {ideaId})
            .front()
            .text(u"title"_s);
    ASSERT_EQ(snackBars.size(), 2);
    EXPECT_EQ(snackBars[1], u"“"_s + copyTitle + u"” İçerik Üretimi listesine eklendi. Kaynak belge değişmedi."_s);
    EXPECT_EQ(storedTitles(), (QStringList{u"Giriş"_s, u"Kapanış sonra"_s}));
    EXPECT_EQ(editorText(0), u"Giriş\nKapanış sonra"_s);
    EXPECT_TRUE(workspace->flush());
}

// While the history runs, a transition finds the workspace busy: a blocked pause that
// freezes nothing. Once the dialog is closed the columns save again and a freeze takes hold.
TEST_F(CreatorDocumentWorkspaceRecoveryTest, AFreezeWhileTheHistoryRunsIsBlocked)
{
    open(1000, 700, true);
    openHistory();
    QDialog *dialog = shownDialog(u"creator-document-recovery-dialog"_s);
    ASSERT_TRUE(dialog);
    expectBlockedFreeze();

    dialog->reject();
    testing::settle();
    typeAtEnd(*workspace->paneEditor(0), u" sonra"_s);
    EXPECT_TRUE(workspace->flush());
    EXPECT_EQ(storedTitles(), (QStringList{u"Giriş"_s, u"Kapanış sonra"_s}));
    const std::shared_ptr<EditorTransitionPause> pause = workspace->freeze();
    EXPECT_TRUE(workspace->isFrozen());
    EXPECT_TRUE(pause->paused().get());
    EXPECT_TRUE(pause->checkpoint().get());
    EXPECT_TRUE(pause->resume());
    EXPECT_FALSE(workspace->isFrozen());
}

TEST_F(CreatorDocumentWorkspaceRecoveryTest, RowsChangedElsewhereKeepTheTypedTextUntilTheStoredOnesAreLoaded)
{
    open(1000, 700, true);
    CreatorNativeDocumentEditor *editor = workspace->paneEditor(0);
    typeAtEnd(*editor, u" yerel"_s);
    files.execute(u"UPDATE creator_idea_tasks SET title = 'Uzak giriş' WHERE idea_id = ? AND title = 'Giriş'"_s,
                  {ideaId});
    container.invalidate(creatorIdeaDetailProvider(ideaId));
    auto *status = editor->findChild<QLabel *>(u"creator-editor-status"_s);
    ASSERT_TRUE(status);
    // The idea's blocks are read again off the UI thread.
    EXPECT_TRUE(testing::waitUntil([&] { return status->text() != u"Kaydedilecek…"_s; }));
    EXPECT_EQ(status->text(), u"Dış değişiklik var · taslak korunuyor"_s);
    EXPECT_EQ(editorText(0), u"Giriş\nKapanış yerel"_s);
    auto *reload = editor->findChild<QPushButton *>(u"creator-editor-status-action"_s);
    ASSERT_TRUE(reload);
    EXPECT_EQ(reload->text(), u"Güncel belgeyi yükle"_s);
    reload->click();
    QApplication::processEvents();
    QDialog *confirm = shownDialog(u"creator-reload-dialog"_s);
    ASSERT_TRUE(confirm);
    QStringList texts;
    for (QLabel *label : confirm->findChildren<QLabel *>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(u"Kaydedilmemiş yerel değişiklikler bırakılacak. Gerekiyorsa önce metni kopyalayın."_s))
        << texts.join(u" | "_s).toStdString();
    confirm->findChild<QPushButton *>(u"creator-reload-confirm"_s)->click();
    testing::settle();
    EXPECT_EQ(editorText(0), u"Uzak giriş\nKapanış"_s);
    EXPECT_TRUE(workspace->flush());
    EXPECT_EQ(storedTitles(), (QStringList{u"Uzak giriş"_s, u"Kapanış"_s}));
}

// Right after a confirmed reload the last draft still holds the dropped text: a flush before the
// autosave's run makes the stored state the draft and marks it saved, so nothing is offered.
TEST_F(CreatorDocumentWorkspaceRecoveryTest, AFlushRightAfterAReloadMarksTheStoredStateInPlaceOfTheDroppedText)
{
    open(1000, 700, true);
    CreatorNativeDocumentEditor *editor = workspace->paneEditor(0);
    typeAtEnd(*editor, u" yerel"_s);
    ASSERT_TRUE(testing::waitUntil([&] { return !drafts().empty() && drafts().front().draftJson; }));
    files.execute(u"UPDATE creator_idea_tasks SET title = 'Uzak giriş' WHERE idea_id = ? AND title = 'Giriş'"_s,
                  {ideaId});
    container.invalidate(creatorIdeaDetailProvider(ideaId));
    ASSERT_NO_FATAL_FAILURE(confirmReload(*editor));

    EXPECT_TRUE(workspace->flush());
    EXPECT_FALSE(workspace->recoveryMessage());
    ASSERT_EQ(drafts().size(), 1u);
    EXPECT_EQ(drafts().front().savedSequence, drafts().front().draftSequence);
    EXPECT_FALSE(drafts().front().draftJson);
    testing::settle();
    EXPECT_EQ(editorText(0), u"Uzak giriş\nKapanış"_s);
    EXPECT_EQ(storedTitles(), (QStringList{u"Uzak giriş"_s, u"Kapanış"_s}));
    EXPECT_FALSE(find<QWidget>(u"creator-document-recovery-line"_s)) << recoveryLineText().toStdString();
}

// Blocks stored elsewhere while a transition holds the workspace wait for its resume: the
// columns keep what they showed and the pause is no longer current, so nothing is checkpointed
// over them. The resume hands them on: a column without unsaved text shows them, one with
// unsaved text keeps it and offers the stored state, and nothing is saved over that state.
TEST_F(CreatorDocumentWorkspaceRecoveryTest, BlocksStoredWhileFrozenReachTheColumnsOnResume)
{
    std::function<QList<CreatorIdeaTask>()> readTasks;
    open(1000, 700, true, [&](CreatorDocumentWorkspaceParameters &parameters) { readTasks = parameters.readTasks; });
    const auto storeElsewhere = [&](const QString &from, const QString &to) {
        files.execute(u"UPDATE creator_idea_tasks SET title = ? WHERE idea_id = ? AND title = ?"_s, {to, ideaId, from});
        container.invalidate(creatorIdeaDetailProvider(ideaId));
    };

    std::shared_ptr<EditorTransitionPause> pause = workspace->freeze();
    ASSERT_TRUE(pause->paused().get());
    ASSERT_TRUE(pause->isCurrent());
    storeElsewhere(u"Giriş"_s, u"Uzak giriş"_s);
    // The idea's blocks are read again off the UI thread.
    ASSERT_TRUE(testing::waitUntil([&] { return !pause->isCurrent(); }));
    EXPECT_EQ(editorText(0), u"Giriş\nKapanış"_s);
    EXPECT_FALSE(pause->checkpoint().get());
    EXPECT_TRUE(pause->resume());
    EXPECT_FALSE(workspace->isFrozen());
    EXPECT_EQ(editorText(0), u"Uzak giriş\nKapanış"_s);

    CreatorNativeDocumentEditor *editor = workspace->paneEditor(0);
    typeAtEnd(*editor, u" yerel"_s);
    pause = workspace->freeze();
    ASSERT_TRUE(pause->paused().get());
    EXPECT_TRUE(pause->isCurrent()) << "the blocks handed on wait no more";
    // A read of the blocks as this workspace shows them leaves nothing to hand on.
    workspace->receiveTasks(readTasks());
    EXPECT_TRUE(pause->isCurrent());
    storeElsewhere(u"Kapanış"_s, u"Uzak kapanış"_s);
    ASSERT_TRUE(testing::waitUntil([&] { return !pause->isCurrent(); }));
    EXPECT_EQ(editorText(0), u"Uzak giriş\nKapanış yerel"_s);
    EXPECT_TRUE(pause->resume());
    testing::settle();
    EXPECT_EQ(editor->findChild<QLabel *>(u"creator-editor-status"_s)->text(),
              u"Dış değişiklik var · taslak korunuyor"_s);
    EXPECT_EQ(editorText(0), u"Uzak giriş\nKapanış yerel"_s);
    // Past the columns' save delay the stored state is still the one from elsewhere.
    QTest::qWait(int(CreatorNativeDocumentSession::kSaveDelay.count()) + 150);
    EXPECT_EQ(storedTitles(), (QStringList{u"Uzak giriş"_s, u"Uzak kapanış"_s}));
}

// A layout stored elsewhere while frozen waits for the resume and keeps the pause from being
// checkpointed; the layout on screen read back again leaves the pause current.
TEST_F(CreatorDocumentWorkspaceRecoveryTest, ALayoutStoredWhileFrozenWaitsForTheResume)
{
    const QString key = u"layout:"_s + QString::number(ideaId);
    store()->write(key, Json{{"count", 1}, {"assignments", Json::object()}, {"weights", Json::array({1})}}, storedLayout());
    open(1000, 700, true);
    std::shared_ptr<EditorTransitionPause> pause = workspace->freeze();
    ASSERT_TRUE(pause->paused().get());

    container.invalidate(creatorWorkspaceLayoutProvider(ideaId));
    QTest::qWait(100);
    testing::settle();
    EXPECT_TRUE(pause->isCurrent()) << "the layout on screen read back";

    store()->write(key, Json{{"count", 2}, {"assignments", Json::object()}, {"weights", Json::array({1, 3})}},
                   storedLayout());
    container.invalidate(creatorWorkspaceLayoutProvider(ideaId));
    ASSERT_TRUE(testing::waitUntil([&] { return !pause->isCurrent(); }));
    EXPECT_FALSE(pause->checkpoint().get());
    EXPECT_EQ(workspace->document()->count(), 1);
    EXPECT_TRUE(pause->resume());
    testing::settle();
    EXPECT_EQ(workspace->document()->count(), 2);
    EXPECT_EQ(workspace->columnWeights(), (QList<double>{1.0, 3.0}));
}

// The recovery tables refuse every new revision: opening cannot store its checkpoint and the
// line says so with "Yeniden dene". A retry while the store still refuses keeps the line; once
// it takes writes again, a retry stores the checkpoint and clears it.
TEST_F(CreatorDocumentWorkspaceRecoveryTest, AFailedRecoveryStartIsRetriedFromTheRecoveryLine)
{
    files.execute(u"CREATE TRIGGER refuse_revisions BEFORE INSERT ON local_document_revisions "
                  "BEGIN SELECT RAISE(ABORT, 'disk dolu'); END"_s);
    open(1000, 700, true);
    EXPECT_EQ(recoveryLineText(), u"Kurtarma geçmişi hazırlanamadı. Belge kaydı ayrı çalışır; yeniden deneyin veya "
                                  "editörü yeniden açın."_s);
    ASSERT_TRUE(recoveryLineAction());
    EXPECT_EQ(recoveryLineAction()->text(), u"Yeniden dene"_s);
    EXPECT_TRUE(testing::saveScreenshot(*window, u"creator_workspace_recovery_failed"_s));

    recoveryLineAction()->click();
    testing::settle();
    EXPECT_EQ(recoveryLineText(), u"Belge kaydedildi; kurtarma geçmişi güncellenemedi. Yeniden deneyin."_s);
    ASSERT_TRUE(recoveryLineAction());
    EXPECT_EQ(recoveryLineAction()->text(), u"Yeniden dene"_s);
    EXPECT_EQ(revisionCount(), 0);

    files.execute(u"DROP TRIGGER refuse_revisions"_s);
    recoveryLineAction()->click();
    testing::settle();
    EXPECT_FALSE(workspace->recoveryMessage());
    EXPECT_FALSE(find<QWidget>(u"creator-document-recovery-line"_s));
    EXPECT_EQ(revisionCount(), 1);

    typeAtEnd(*workspace->paneEditor(0), u" yeni"_s);
    EXPECT_TRUE(workspace->flush());
    EXPECT_EQ(storedTitles(), (QStringList{u"Giriş"_s, u"Kapanış yeni"_s}));
    const std::vector<DraftRow> rows = drafts();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].savedSequence, rows[0].draftSequence);
}

// After a restore, blocks that arrive from elsewhere are not taken as they come: the stored
// document is read back through the draft session. Two arrivals one right after the other read
// it once, and what is applied is the newest stored state with its title. A read the session
// cannot verify keeps the shown text and says so.
TEST_F(CreatorDocumentWorkspaceRecoveryTest, AfterARestoreArrivingBlocksAreReadBackThroughTheSession)
{
    std::shared_ptr<CountingDocumentRecovery> counting;
    std::function<QList<CreatorIdeaTask>()> readTasks;
    open(1000, 700, true, [&](CreatorDocumentWorkspaceParameters &parameters) {
        counting = std::make_shared<CountingDocumentRecovery>(parameters.recoveryPorts->documentRecovery);
        parameters.recoveryPorts->documentRecovery = counting;
        readTasks = parameters.readTasks;
    });
    typeAtEnd(*workspace->paneEditor(0), u" bir"_s);
    ASSERT_TRUE(workspace->flush());
    restore(history().back());
    ASSERT_EQ(editorText(0), u"Giriş\nKapanış"_s);
    // What the restore told the container has come back by now.
    QTest::qWait(200);
    testing::settle();
    const int readsBefore = counting->reads;

    files.execute(u"UPDATE creator_idea_tasks SET title = 'Uzak kapanış' WHERE idea_id = ? AND title = 'Kapanış'"_s,
                  {ideaId});
    files.execute(u"UPDATE creator_content_ideas SET title = 'Yeni başlık' WHERE id = ?"_s, {ideaId});
    files.execute(u"UPDATE creator_workspace_documents SET document_json = json_set(document_json, '$.count', 2, "
                  "'$.weights', json('[1, 3]')) WHERE sync_id = ?"_s,
                  {u"creator-layout:"_s + ideaSyncId});
    workspace->receiveTasks(readTasks());
    files.execute(u"UPDATE creator_idea_tasks SET title = 'Son kapanış' WHERE idea_id = ? AND title = 'Uzak kapanış'"_s,
                  {ideaId});
    workspace->receiveTasks(readTasks());
    EXPECT_EQ(editorText(0), u"Giriş\nKapanış"_s);
    testing::settle();
    EXPECT_EQ(counting->reads - readsBefore, 1);
    EXPECT_EQ(editorText(0), u"Giriş\nSon kapanış"_s);
    ASSERT_EQ(workspace->document()->count(), 2);
    EXPECT_EQ(workspace->columnWeights(), (QList<double>{1.0, 3.0}));
    EXPECT_FALSE(workspace->recoveryMessage());
    // The drafts carry the title read back.
    typeAtEnd(*workspace->paneEditor(0), u" iki"_s);
    QTest::qWait(200);
    bool titled = false;
    for (const DraftRow &row : drafts())
        titled = titled || (row.draftJson && row.draftJson->contains(u"Yeni başlık"_s));
    EXPECT_TRUE(titled);
    ASSERT_TRUE(workspace->flush());

    // Another recovery scope: the stored document no longer belongs to this session.
    files.execute(u"UPDATE local_document_recovery_scope SET scope_id = 'baska-kapsam' WHERE id = 1"_s);
    files.execute(u"UPDATE creator_idea_tasks SET title = 'Yabancı' WHERE idea_id = ? AND title = 'Giriş'"_s, {ideaId});
    workspace->receiveTasks(readTasks());
    testing::settle();
    EXPECT_EQ(recoveryLineText(), u"Güncel belge doğrulanamadı. Taslağınız korunuyor; editörü yeniden açın."_s);
    EXPECT_EQ(recoveryLineAction()->text(), u"Yeniden dene"_s);
    EXPECT_EQ(editorText(0), u"Giriş\nSon kapanış iki"_s);
}

// A program killed after its draft was written, before its save, leaves that draft: the next
// start of the workspace offers it, and its "İncele" lists it in the history.
TEST_F(CreatorDocumentWorkspaceRecoveryTest, AProgramKilledAfterTypingOffersItsDraftAtTheNextStart)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    child.setProcessEnvironment(environment);
    child.start(QStringLiteral(ORVEL_CREATOR_WORKSPACE_TYPIST_PATH), {QString::number(ideaId), u" çökmeden önce"_s});
    ASSERT_TRUE(child.waitForReadyRead(30000)) << child.readAllStandardError().toStdString();
    ASSERT_EQ(child.readLine().trimmed(), "typed");
    // The draft is written 150 ms after the last keystroke, the save 550 ms after it. A fixed
    // wait between the two missed the draft's write on a loaded machine, so the kill follows
    // the draft into the file.
    ASSERT_TRUE(testing::waitUntil([&] {
        const std::vector<DraftRow> rows = drafts();
        return !rows.empty() && rows.front().draftJson && rows.front().draftJson->contains(u"çökmeden önce"_s);
    }));
    child.kill();
    ASSERT_TRUE(child.waitForFinished(10000));
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(storedTitles(), (QStringList{u"Giriş"_s, u"Kapanış"_s})) << "killed before its save";

    open(1000, 700, true);
    ASSERT_TRUE(find<QWidget>(u"creator-document-recovery-line"_s));
    EXPECT_EQ(find<QLabel>(u"creator-document-recovery-message"_s)->text(), u"Bu cihazda 1 kurtarılabilir taslak var."_s);
    auto *review = find<QAbstractButton>(u"creator-document-recovery-action"_s);
    ASSERT_TRUE(review);
    EXPECT_EQ(review->text(), u"İncele"_s);
    EXPECT_TRUE(testing::saveScreenshot(*window, u"creator_workspace_recovery_line"_s));

    review->click();
    testing::settle();
    QDialog *dialog = shownDialog(u"creator-document-recovery-dialog"_s);
    ASSERT_TRUE(dialog);
    const QList<CreatorRecoveryItem> entries = history();
    ASSERT_FALSE(entries.isEmpty());
    ASSERT_TRUE(entries.front().isDraft);
    chooseEntry(*dialog, entries.front());
    bool shown = false;
    for (QLabel *label : dialog->findChildren<QLabel *>())
        shown = shown || label->text().contains(u"Kapanış çökmeden önce"_s);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(testing::saveScreenshot(*dialog, u"creator_workspace_recovery_draft"_s));

    // The restored draft is the document now: it is no longer offered, and the opened state
    // it replaced, already kept as a revision, is not offered as a draft either.
    restoreIn(*dialog, entries.front());
    EXPECT_EQ(storedTitles(), (QStringList{u"Giriş"_s, u"Kapanış çökmeden önce"_s}));
    EXPECT_EQ(workspace->recoverableDraftCount(), 0);
    EXPECT_FALSE(find<QWidget>(u"creator-document-recovery-line"_s)) << recoveryLineText().toStdString();
}

// The same line edited in two windows: the other one saves first, this one shows the conflict
// and reloads; the text the reload replaces stays in the history.
TEST_F(CreatorDocumentWorkspaceRecoveryTest, AReloadAfterAnotherWindowsSaveKeepsTheReplacedTextInTheHistory)
{
    open(1000, 700, true);
    CreatorNativeDocumentEditor *editor = workspace->paneEditor(0);
    typeAtEnd(*editor, u" yerel"_s);

    QProcess other;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    other.setProcessEnvironment(environment);
    other.start(QStringLiteral(ORVEL_CREATOR_WORKSPACE_TYPIST_PATH), {QString::number(ideaId), u" uzak"_s, u"save"_s});
    ASSERT_TRUE(other.waitForReadyRead(30000)) << other.readAllStandardError().toStdString();
    ASSERT_EQ(other.readLine().trimmed(), "saved");
    other.kill();
    ASSERT_TRUE(other.waitForFinished(10000));
    ASSERT_EQ(storedTitles(), (QStringList{u"Giriş"_s, u"Kapanış uzak"_s}));

    container.invalidate(creatorIdeaDetailProvider(ideaId));
    ASSERT_NO_FATAL_FAILURE(confirmReload(*editor));
    // A read of the store begun by the other window's save may answer after the reload and
    // follow that window's layout: the columns are built again then.
    testing::settle();
    EXPECT_EQ(editorText(0), u"Giriş\nKapanış uzak"_s);
    EXPECT_EQ(shownEditor(0)->findChild<QLabel *>(u"creator-editor-status"_s)->text(), u"Kaydedildi"_s);

    QStringList kept;
    for (const CreatorRecoveryItem &item : history()) {
        const std::optional<DocumentRevisionSnapshot> snapshot =
            creatorRecoveryEntrySnapshot(*container.read(creatorRecoveryPortProvider), ideaId, item);
        for (const DocumentRevisionColumn &column : snapshot ? snapshot->columns() : QList<DocumentRevisionColumn>{})
            for (const DocumentRevisionBlock &block : column.blocks())
                if (block.text() == u"Kapanış yerel"_s)
                    kept << item.id;
    }
    EXPECT_FALSE(kept.isEmpty()) << "the replaced text is kept";
}

} // namespace
} // namespace orvel
