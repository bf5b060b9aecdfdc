/*
 * Runs the dialog that lists sync conflicts and copies one side of a conflict into a new idea,
 * over a real database file. renamed() and blockChange() build remote changes, refuse() records
 * them as conflicts, and open() shows the dialog; select() and copy() then act as a user would.
 * Conflict ids follow the order of the changes given to refuse(), starting at 1, and the tests
 * rely on that. The callback reports when the dialog finishes and not at each copy, so two copies
 * in one dialog leave a single entry in results.
 */
#include "features/shared/recovery/creator_sync_conflicts_dialog.h"

#include "core/database/sqlite/sql_transaction.h"
#include "data/repositories/document_recovery_fixture.h"
#include "data/repositories/sqlite_creator_sync_recovery.h"
#include "features/shared/recovery/recovery_entry_list.h"
#include "features/shared/recovery/recovery_dialog_window.h"
#include "sync/recovery/sqlite_creator_sync_conflicts.h"

#include <QLabel>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

const QString kConflictList = u"creator-sync-conflicts-list"_s;

// The conflicts dialog over the conflict store of a real file, with conflicts recorded the way
// a sync apply records the changes it refuses.
class CreatorSyncConflictsDialogTest : public testing::DocumentRecoveryTest {
protected:
    // The base SetUp comes first, since db and the stored idea are used right after it. The sync
    // id is kept because both change builders name the idea by it.
    void SetUp() override
    {
        DocumentRecoveryTest::SetUp();
        db.bindAccount();
        ideaSyncId = storedIdea().syncId().value();
    }
    // The title is pasted into the JSON without escaping, so it must hold no quotes or
    // backslashes. Each call targets the same idea, so repeated calls give separate conflicts
    // about one document.
    SyncChange renamed(const QString &title)
    {
        return remoteChange(u"creator_content_ideas"_s, ideaSyncId,
                            parseJson(u"{\"payload_version\":1,\"sync_id\":\""_s + ideaSyncId + u"\",\"title\":\""_s +
                                      title +
                                      u"\",\"markdown_body\":\"uzak gövde\",\"status\":\"idea\",\"planned_date\":null,"
                                      u"\"is_completed\":false,\"is_critical\":false,\"is_deleted\":false,"
                                      u"\"created_at\":\"2024-03-01T09:00:00.000Z\"}"_s));
    }
    // Takes a local task id and looks up its sync id, so the incoming block is one that the
    // document already has. The payload describes that block alone, which is why the incoming side
    // shows one block while the local side shows the whole document. The title is pasted in
    // unescaped here too.
    SyncChange blockChange(qint64 task, const QString &title)
    {
        const QString block = syncIdOf(task);
        return remoteChange(u"creator_idea_tasks"_s, block,
                            parseJson(u"{\"payload_version\":1,\"sync_id\":\""_s + block + u"\",\"idea_sync_id\":\""_s +
                                      ideaSyncId + u"\",\"parent_task_sync_id\":null,\"title\":\""_s + title +
                                      u"\",\"is_completed\":false,\"block_type\":\"todo\",\"sort_order\":1,"
                                      u"\"created_at\":\"2024-03-01T09:00:00.000Z\"}"_s));
    }
    // Records the whole list in one transaction on an exclusive connection. finish() comes before
    // commit(), so that anything it writes is committed together with the changes.
    void refuse(const std::vector<SyncChange> &changes)
    {
        db.database().exclusive([&](SqlConnection &connection) {
            SqlTransaction transaction(connection);
            auto recovery = SqliteCreatorSyncRecovery::begin(db.database(), connection, clock);
            for (const SyncChange &remote : changes)
                recovery->retainUnapplied(remote);
            recovery->finish();
            transaction.commit();
        });
    }
    void open(int width = 1100, int height = 900)
    {
        // The window before goes first, so that its theme scope ends before the next one begins.
        window.reset();
        window = std::make_unique<testing::RecoveryDialogWindow>(width, height);
        window->dialog = showCreatorSyncConflicts(&window->page.page, conflicts,
                                                  [this](std::optional<CreatorDocumentRecoveryResult> result) {
                                                      results.push_back(std::move(result));
                                                  });
        // A failed ASSERT returns from open() only, and the calling test goes on; the same holds
        // for the one in copy().
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window->dialog));
    }
    // Takes the id of the stored conflict, not a row number, so that conflict must be on the page
    // now shown.
    void select(qint64 id)
    {
        window->clickRow(kConflictList, u"creator-sync-conflicts-item-"_s + QString::number(id), RecoveryEntryList::kKeyRole);
    }
    // Dereferences what find() returns, so the label has to exist when this is called.
    QString text(const QString &key) const { return window->find<QLabel>(key)->text(); }
    // Confirms the copy of the shown side.
    void copy()
    {
        window->click(u"creator-sync-conflicts-copy"_s);
        // The confirmation is a dialog of its own, so its button is looked up inside it. click()
        // runs the connected handlers, and processEvents() then deals with what they queued,
        // before the caller checks the outcome.
        QDialog *confirmation = window->over(u"creator-sync-conflicts-copy-confirmation"_s);
        ASSERT_TRUE(confirmation);
        confirmation->findChild<QPushButton *>(u"creator-sync-conflicts-copy-confirm"_s)->click();
        QApplication::processEvents();
    }

    // Declared before window, so it is destroyed after the dialog that uses it.
    SqliteCreatorSyncConflicts conflicts{db.database(), clock};
    QString ideaSyncId;
    std::unique_ptr<testing::RecoveryDialogWindow> window;
    std::vector<std::optional<CreatorDocumentRecoveryResult>> results;
};

TEST_F(CreatorSyncConflictsDialogTest, PagesThroughTheStoredConflictsAndBack)
{
    std::vector<SyncChange> refused;
    // The 45 conflicts fill pages of 20, 20 and 5, newest first, so the pages start at ids 45, 25
    // and 5.
    for (int index = 1; index <= 45; ++index)
        refused.push_back(renamed(u"Uzak "_s + QString::number(index)));
    refuse(refused);
    open();
    const auto keys = [&] { return window->rows(kConflictList, RecoveryEntryList::kKeyRole); };
    const QStringList first = keys();
    ASSERT_EQ(first.size(), 20);
    EXPECT_EQ(first.front(), u"creator-sync-conflicts-item-45"_s);
    EXPECT_EQ(text(u"creator-sync-conflicts-page-number"_s), u"Sayfa 1"_s);
    EXPECT_FALSE(window->enabled(u"creator-sync-conflicts-previous"_s));
    window->click(u"creator-sync-conflicts-next"_s);
    EXPECT_EQ(text(u"creator-sync-conflicts-page-number"_s), u"Sayfa 2"_s);
    EXPECT_EQ(keys().front(), u"creator-sync-conflicts-item-25"_s);
    window->click(u"creator-sync-conflicts-next"_s);
    EXPECT_EQ(keys().size(), 5);
    EXPECT_FALSE(window->enabled(u"creator-sync-conflicts-next"_s));
    window->click(u"creator-sync-conflicts-previous"_s);
    window->click(u"creator-sync-conflicts-previous"_s);
    EXPECT_EQ(text(u"creator-sync-conflicts-page-number"_s), u"Sayfa 1"_s);
    // Paging to the end and back must give the very same rows, so the start of a page may not
    // drift on the way.
    EXPECT_EQ(keys(), first);
    EXPECT_TRUE(window->enabled(u"creator-sync-conflicts-next"_s));
}

TEST_F(CreatorSyncConflictsDialogTest, ShowsBothSidesAndCopiesTheChosenOneAsANewIdea)
{
    refuse({blockChange(edit, u"Uzak kurgu"_s)});
    open();
    select(1);
    // The local side is shown first, without a click on either version button.
    EXPECT_TRUE(window->find<QPushButton>(u"creator-sync-conflicts-version-local"_s)->isChecked());
    EXPECT_EQ(text(u"creator-document-recovery-counts"_s), u"1 sütun · 3 blok"_s);
    EXPECT_TRUE(text(u"creator-sync-conflicts-explanation"_s).startsWith(u"Yalnız gelen tek blok gösteriliyor"_s));
    window->click(u"creator-sync-conflicts-version-incoming"_s);
    EXPECT_TRUE(window->has(u"creator-sync-conflicts-incoming-note"_s));
    EXPECT_TRUE(text(u"creator-document-recovery-block-text-0-0"_s).contains(u"Uzak kurgu"_s));
    window->screenshot(u"creator-sync-conflicts-dialog"_s);

    const qint64 ideasBefore = rows(u"creator_content_ideas"_s);
    // The incoming side is copied first and the local one second. That order lets the last check
    // tell them apart: the incoming side has a single block, so three tasks point to the local
    // side.
    copy();
    EXPECT_EQ(text(u"creator-sync-conflicts-copy-success"_s), u"Ayrı fikir oluşturuldu: Video planı — kurtarılan kopya"_s);
    window->click(u"creator-sync-conflicts-version-local"_s);
    copy();
    EXPECT_EQ(rows(u"creator_content_ideas"_s), ideasBefore + 2);
    EXPECT_EQ(db.count(u"SELECT COUNT(*) FROM local_document_sync_conflicts"_s), 1) << "the record stays";
    window->click(u"creator-sync-conflicts-cancel"_s);
    ASSERT_EQ(results.size(), 1u);
    ASSERT_TRUE(results[0]);
    EXPECT_EQ(results[0]->tasks.size(), 3) << "the result of the second copy, the local side";
}

TEST_F(CreatorSyncConflictsDialogTest, WhileTheConfirmationIsOpenNothingElseActsAndAStaleCopyFails)
{
    refuse({blockChange(edit, u"Uzak kurgu"_s)});
    open();
    select(1);
    // Opens the confirmation and leaves it unanswered; copy() would confirm at once and give no
    // chance to look at the dialog in between.
    window->click(u"creator-sync-conflicts-copy"_s);
    QDialog *confirmation = window->over(u"creator-sync-conflicts-copy-confirmation"_s);
    ASSERT_TRUE(confirmation);
    for (const QString &key : {u"creator-sync-conflicts-close"_s, u"creator-sync-conflicts-cancel"_s, kConflictList,
                               u"creator-sync-conflicts-version-incoming"_s})
        EXPECT_FALSE(window->enabled(key)) << key.toStdString();
    EXPECT_EQ(window->find<QPushButton>(u"creator-sync-conflicts-copy"_s)->text(), u"Kopya oluşturuluyor…"_s);
    // The close and cancel buttons are disabled, so reject() is called directly, as the Escape key
    // would do; the dialog has to ignore it.
    window->dialog->reject();
    EXPECT_FALSE(window->closed());
    // The document moved on since the conflict was read: the store refuses and the dialog says so.
    db.execute(u"UPDATE local_document_sync_conflicts SET title = 'Başka'"_s);
    // By now the stored conflict has another title than the one the dialog read, so confirming
    // must end in the error message and not in a copy.
    confirmation->findChild<QPushButton *>(u"creator-sync-conflicts-copy-confirm"_s)->click();
    QApplication::processEvents();
    EXPECT_TRUE(window->has(u"creator-sync-conflicts-copy-error"_s));
    EXPECT_EQ(text(u"creator-sync-conflicts-copy-error"_s), u"Ayrı kopya oluşturulamadı. Yeniden deneyin."_s);
    // The button is enabled again after the failure, so the user can try once more.
    EXPECT_TRUE(window->enabled(u"creator-sync-conflicts-copy"_s));
}

TEST_F(CreatorSyncConflictsDialogTest, NoConflictsSaySoAndACompactWindowShowsOnePaneWithBack)
{
    open();
    EXPECT_TRUE(window->has(u"creator-sync-conflicts-empty"_s));
    // With nothing stored, the first page is also the last, and without a selection there is
    // nothing to copy.
    EXPECT_FALSE(window->enabled(u"creator-sync-conflicts-next"_s));
    EXPECT_FALSE(window->enabled(u"creator-sync-conflicts-copy"_s));
    window->dialog->reject();

    refuse({renamed(u"Uzak ad"_s)});
    // At 650 there is room for one pane only, so choosing a conflict replaces the list with its
    // preview.
    open(650, 650);
    EXPECT_TRUE(window->dialog->findChild<QWidget *>(u"creator-sync-conflicts-surface-scroll"_s));
    select(1);
    EXPECT_FALSE(window->has(kConflictList));
    EXPECT_TRUE(window->has(u"creator-sync-conflicts-back"_s));
    window->click(u"creator-sync-conflicts-back"_s);
    EXPECT_TRUE(window->has(kConflictList));
    // The back button belongs to the preview pane, so it goes away once the list returns.
    EXPECT_FALSE(window->has(u"creator-sync-conflicts-back"_s));
}

} // namespace
} // namespace orvel
