/*
 * Checks the dialog that lists the drafts and revisions of a document, previews the chosen one and
 * returns it to be restored or copied. Choosing a row makes the dialog ask its loader for a
 * preview; the fixture queues each request and answers it from the store, at once or when the test
 * says so, which lets tests reorder, fail or repeat loads. Copying closes the dialog directly,
 * while restoring first asks for confirmation. The result callback gets the selection, or nothing
 * when the dialog is cancelled. A shared availability object can block all actions while the
 * dialog is open.
 */
#include "features/shared/recovery/creator_document_recovery_dialog.h"

#include "features/shared/recovery/creator_snapshot_samples.h"
#include "data/repositories/document_recovery_fixture.h"
#include "features/shared/recovery/creator_recovery_history.h"
#include "features/shared/recovery/recovery_entry_list.h"
#include "features/shared/recovery/recovery_dialog_window.h"

#include <QLabel>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// The item role under which the list keeps each row's key, so rows are clicked by key and not by
// position, which the headings shift.
constexpr int kHistoryKeyRole = RecoveryEntryList::kKeyRole;
const QString kHistoryList = u"creator-document-recovery-list"_s;

QString rowKey(const CreatorRecoveryItem &item) { return u"creator-document-recovery-item-"_s + item.id; }

// The recovery dialog over the store of a real file holding drafts and revisions of one idea.
class CreatorDocumentRecoveryDialogTest : public testing::DocumentRecoveryTest {
protected:
    // Opens the dialog on the given entries with the fixture's own loader. The width decides
    // between the layout with both panes and the narrow one with a single pane.
    void open(QList<CreatorRecoveryItem> entries, int width = 1100, std::function<void()> onSyncConflicts = {})
    {
        // The window before goes first, so that its theme scope ends before the next one begins.
        window.reset();
        window = std::make_unique<testing::RecoveryDialogWindow>(width);
        window->dialog = showCreatorDocumentRecoveryDialog(
            &window->page.page,
            {std::move(entries),
             [this](const CreatorRecoveryItem &item, CreatorRecoveryPreviewDone done) {
                 pending.push_back({item, std::move(done)});
                 // Answers from inside the request itself, so the dialog must cope with a preview
                 // that arrives before its loader call has returned.
                 if (answerAtOnce)
                     answer(int(pending.size()) - 1);
             },
             available, std::move(onSyncConflicts)},
            [this](std::optional<CreatorRecoverySelection> selection) { results.push_back(std::move(selection)); });
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window->dialog));
    }
    // Answers the `index`th preview request from the store, as the workspace's loader does.
    void answer(int index)
    {
        // A copy, not a reference: the answer runs code of the dialog, and a further request would
        // grow the vector and could move its elements.
        auto request = pending[index];
        request.second(creatorRecoveryEntrySnapshot(store, idea, request.first), nullptr);
        QApplication::processEvents();
    }
    void select(const CreatorRecoveryItem &item) { window->clickRow(kHistoryList, rowKey(item), kHistoryKeyRole); }

    // Shared with the open dialog, so a test can switch it while the dialog is showing.
    std::shared_ptr<CreatorRecoveryAvailability> available = std::make_shared<CreatorRecoveryAvailability>();
    std::unique_ptr<testing::RecoveryDialogWindow> window;
    // The requests in the order they were made, each with the callback that takes its answer. They
    // stay in the list after being answered, so an index keeps its meaning.
    std::vector<std::pair<CreatorRecoveryItem, CreatorRecoveryPreviewDone>> pending;
    bool answerAtOnce = true;
    // One element for each answer of the dialog; an empty optional means it was left without a
    // choice.
    std::vector<std::optional<CreatorRecoverySelection>> results;
};

TEST_F(CreatorDocumentRecoveryDialogTest, ListsEveryRevisionPageAfterTheDraftsAndRestoresThePreviewedOne)
{
    const DocumentDraftSession session = bind();
    // Enough revisions that the store returns them in more than one page, so a history that
    // stopped after the first page would fail the count.
    for (int i = 1; i <= 205; ++i)
        store.checkpoint(session, typed(u"Sürüm metni "_s + QString::number(i)));
    ASSERT_TRUE(store.writeDraft(session, 1, typed(u"Kaydedilmemiş satır"_s)));
    const QList<CreatorRecoveryItem> entries = creatorRecoveryHistory(store, idea);
    ASSERT_EQ(entries.size(), 1 + 205);
    EXPECT_TRUE(entries[0].isDraft);
    // Revisions come newest first, so number 205 follows the draft and number 1 is last.
    EXPECT_EQ(entries[1].sequence, 205);
    EXPECT_EQ(entries.back().sequence, 1);

    open(entries);
    const QStringList rows = window->rows(kHistoryList);
    // The 206 entries and the two headings, which are rows of the list as well.
    ASSERT_EQ(rows.size(), 2 + 206);
    EXPECT_EQ(rows[0], u"Taslaklar"_s);
    EXPECT_TRUE(rows[1].startsWith(u"Taslak\n"_s));
    EXPECT_EQ(rows[2], u"\nGeçmiş sürümler"_s);
    EXPECT_TRUE(rows[3].startsWith(u"Sürüm 205\n"_s));
    EXPECT_TRUE(window->has(u"creator-document-recovery-select-prompt"_s));
    // Nothing can be restored or copied until a preview has been loaded.
    EXPECT_FALSE(window->enabled(u"creator-document-recovery-restore"_s));
    EXPECT_FALSE(window->enabled(u"creator-document-recovery-copy"_s));

    // The oldest revision, from the second page of the store.
    select(entries.back());
    auto *text = window->find<QLabel>(u"creator-document-recovery-block-text-0-0"_s);
    ASSERT_TRUE(text);
    // Only a containment check, which the texts of revisions 10 or 100 would pass too; the
    // comparison of the encoded snapshots at the end settles which one it is.
    EXPECT_TRUE(text->text().contains(u"Sürüm metni 1"_s));
    window->screenshot(u"creator-document-recovery-dialog"_s);

    window->click(u"creator-document-recovery-restore"_s);
    // Restoring does not answer yet; it opens a second dialog over the first, and only its confirm
    // button produces the result.
    QDialog *confirmation = window->over(u"creator-document-recovery-confirmation"_s);
    ASSERT_TRUE(confirmation);
    EXPECT_TRUE(testing::saveScreenshotWith(window->page.page, *confirmation, u"creator-document-recovery-confirmation"_s));
    confirmation->findChild<QPushButton *>(u"creator-document-recovery-confirm"_s)->click();
    QApplication::processEvents();
    ASSERT_EQ(results.size(), 1u);
    ASSERT_TRUE(results[0]);
    EXPECT_EQ(results[0]->item.id, entries.back().id);
    EXPECT_FALSE(results[0]->asCopy);
    // The result carries the previewed content itself, and comparing the encoded form covers the
    // whole document.
    EXPECT_EQ(results[0]->snapshot.encoded(), typed(u"Sürüm metni 1"_s).encoded());
}

TEST_F(CreatorDocumentRecoveryDialogTest, ShowsOnlyTheLastChosenPreviewWhateverOrderTheLoadsFinishIn)
{
    const DocumentDraftSession session = bind();
    store.checkpoint(session, typed(u"Eski"_s));
    store.checkpoint(session, typed(u"Yeni"_s));
    const QList<CreatorRecoveryItem> entries = creatorRecoveryHistory(store, idea);
    // Both requests have to be open at the same time, so the test answers them by hand.
    answerAtOnce = false;
    for (const bool laterFirst : {false, true}) {
        // The window is new in each round, so the requests start again at index 0.
        pending.clear();
        open(entries);
        // Entry 0 is the newer text and entry 1 the older one, which is chosen last and must win
        // in both rounds.
        select(entries[0]);
        select(entries[1]);
        ASSERT_EQ(pending.size(), 2u);
        EXPECT_TRUE(window->has(u"creator-document-recovery-loading"_s));
        // In the second round request 1 is answered first, so the late answer to request 0 arrives
        // on top of the right preview and has to be ignored.
        answer(laterFirst ? 1 : 0);
        answer(laterFirst ? 0 : 1);
        auto *text = window->find<QLabel>(u"creator-document-recovery-block-text-0-0"_s);
        ASSERT_TRUE(text);
        EXPECT_TRUE(text->text().contains(u"Eski"_s)) << laterFirst;
        window->click(u"creator-document-recovery-copy"_s);
        // The results of both rounds pile up in one vector, so the latest is the one to look at.
        ASSERT_TRUE(results.back());
        EXPECT_TRUE(results.back()->asCopy);
        EXPECT_EQ(results.back()->item.id, entries[1].id);
        EXPECT_TRUE(window->closed());
    }
}

TEST_F(CreatorDocumentRecoveryDialogTest, AFailedReadOffersARetryAndANullAnswerIsAFailureToo)
{
    const DocumentDraftSession session = bind();
    store.checkpoint(session, typed(u"Bir"_s));
    QList<CreatorRecoveryItem> entries = creatorRecoveryHistory(store, idea);
    // An entry whose id the store does not hold, so reading it gives no snapshot and also no
    // exception.
    entries.push_back({u"revision:yok"_s, Instant::utc(2024, 1, 1), false});
    answerAtOnce = false;
    open(entries);
    select(entries[1]);
    answer(0);
    EXPECT_TRUE(window->has(u"creator-document-recovery-read-error"_s));
    EXPECT_EQ(window->find<QLabel>(u"creator-document-recovery-read-error"_s)->text(),
              u"Önizleme yüklenemedi. Yeniden deneyin."_s);
    select(entries[0]);
    // Called directly because answer() can only pass on what the store returns and never an
    // exception.
    pending[1].second(std::nullopt, std::make_exception_ptr(std::runtime_error("disk")));
    QApplication::processEvents();
    EXPECT_TRUE(window->has(u"creator-document-recovery-retry"_s));
    EXPECT_FALSE(window->enabled(u"creator-document-recovery-restore"_s));
    window->click(u"creator-document-recovery-retry"_s);
    // Retry asks the loader again for the same entry, which makes a third request; its answer then
    // replaces the error with the preview.
    ASSERT_EQ(pending.size(), 3u);
    answer(2);
    EXPECT_TRUE(window->has(u"creator-document-recovery-preview-title"_s));
    EXPECT_TRUE(window->enabled(u"creator-document-recovery-restore"_s));
}

TEST_F(CreatorDocumentRecoveryDialogTest, WhileUnavailableThePreviewStaysButNothingActsNotEvenAnOpenConfirmation)
{
    const DocumentDraftSession session = bind();
    store.checkpoint(session, typed(u"Bir"_s));
    const QList<CreatorRecoveryItem> entries = creatorRecoveryHistory(store, idea);
    int conflictsOpened = 0;
    // Passing a callback for the sync conflicts lets the test count how often that button is used.
    open(entries, 1100, [&] { ++conflictsOpened; });
    select(entries[0]);
    window->click(u"creator-document-recovery-restore"_s);
    QDialog *confirmation = window->over(u"creator-document-recovery-confirmation"_s);
    ASSERT_TRUE(confirmation);

    // Switched off while the confirmation is already open, the case in which a restore could still
    // slip through.
    available->set(false);
    const QStringList controls{u"creator-document-recovery-copy"_s, u"creator-document-recovery-restore"_s,
                               u"creator-document-recovery-sync-conflicts"_s, kHistoryList};
    for (const QString &key : controls)
        EXPECT_FALSE(window->enabled(key)) << key.toStdString();
    EXPECT_TRUE(window->has(u"creator-document-recovery-unavailable"_s));
    EXPECT_TRUE(window->has(u"creator-document-recovery-preview-title"_s));
    // Confirming now must neither give a result nor close the dialog below.
    confirmation->findChild<QPushButton *>(u"creator-document-recovery-confirm"_s)->click();
    QApplication::processEvents();
    EXPECT_TRUE(results.empty());
    EXPECT_FALSE(window->closed());
    window->screenshot(u"creator-document-recovery-unavailable"_s);

    available->set(true);
    // Copy and restore can only be enabled again because the preview was kept while the dialog was
    // unavailable.
    for (const QString &key : controls)
        EXPECT_TRUE(window->enabled(key)) << key.toStdString();
    window->click(u"creator-document-recovery-sync-conflicts"_s);
    EXPECT_EQ(conflictsOpened, 1);
    // Opening the sync conflicts is no answer, so the recovery dialog stays open behind them.
    EXPECT_FALSE(window->closed());
    window->click(u"creator-document-recovery-cancel"_s);
    ASSERT_EQ(results.size(), 1u);
    // Cancelling does call the callback, once, with an empty selection.
    EXPECT_FALSE(results[0]);
}

TEST_F(CreatorDocumentRecoveryDialogTest, NarrowShowsOnePaneAtATimeAndAnEmptyHistorySaysSo)
{
    const DocumentDraftSession session = bind();
    store.checkpoint(session, typed(u"Bir"_s));
    const QList<CreatorRecoveryItem> entries = creatorRecoveryHistory(store, idea);
    open(entries, 590);
    // Without drafts this heading is the first row and has no leading line break, unlike in the
    // list that starts with drafts.
    EXPECT_EQ(window->rows(kHistoryList).front(), u"Geçmiş sürümler"_s);
    select(entries[0]);
    // In the narrow layout the preview takes the place of the list, and the back button returns to
    // it.
    EXPECT_FALSE(window->has(kHistoryList));
    EXPECT_TRUE(window->has(u"creator-document-recovery-back"_s));
    EXPECT_TRUE(window->has(u"creator-document-recovery-preview-title"_s));
    window->click(u"creator-document-recovery-back"_s);
    EXPECT_TRUE(window->has(kHistoryList));
    // Going back also gives up the preview, so there is nothing left to copy.
    EXPECT_FALSE(window->enabled(u"creator-document-recovery-copy"_s));
    window->dialog->reject();

    // An empty history has nothing to restore, but the way to the sync conflicts does not depend
    // on entries and stays open.
    open({}, 1100, [] {});
    EXPECT_TRUE(window->has(u"creator-document-recovery-empty"_s));
    EXPECT_FALSE(window->enabled(u"creator-document-recovery-restore"_s));
    EXPECT_TRUE(window->enabled(u"creator-document-recovery-sync-conflicts"_s));
}

} // namespace
} // namespace orvel
