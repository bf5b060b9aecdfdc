/*
 * Runs the dialog that recovers drafts and revisions whose idea was deleted, over a real database
 * file. orphan() writes a revision, and a draft on request, then deletes the idea; open() shows
 * the dialog, which the tests drive by clicking rows and buttons found by object name. The
 * dialog's callback puts its outcome in results, true after a copy and false after a cancel, so an
 * empty vector means that it has not finished.
 */
#include "features/shared/recovery/creator_orphan_recovery_dialog.h"

#include "data/repositories/document_recovery_fixture.h"
#include "data/repositories/sqlite_creator_orphan_recovery.h"
#include "features/shared/recovery/recovery_entry_list.h"
#include "features/shared/recovery/recovery_dialog_window.h"

#include <QLabel>
#include <QListView>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

const QString kOrphanList = u"creator-orphan-recovery-list"_s;

// The orphan dialog over the orphan store of a real file whose deleted ideas left drafts and
// revisions behind.
class CreatorOrphanRecoveryDialogTest : public testing::DocumentRecoveryTest {
protected:
    // A deleted idea titled `title` that left one revision of `text` (and a draft when asked).
    void orphan(const QString &title, const QString &text, bool withDraft = false)
    {
        // Overwrites the fixture's idea member, so after this call it holds the id of a deleted
        // row.
        idea = data.idea(title);
        const DocumentDraftSession session = bind();
        store.checkpoint(session, typed(text, title));
        // The added word tells the draft's text from the revision's, so a test can see which of
        // the two a row stands for.
        if (withDraft)
            store.writeDraft(session, 1, typed(text + u" taslak"_s, title));
        // The deletion comes last: the revision and the draft are written while the idea still
        // exists, and outlive it.
        db.execute(u"DELETE FROM creator_content_ideas WHERE id = ?"_s, {idea});
    }
    void open(int width = 1100, int height = 760)
    {
        // The window before goes first, so that its theme scope ends before the next one begins.
        window.reset();
        window = std::make_unique<testing::RecoveryDialogWindow>(width, height);
        window->dialog = showCreatorOrphanRecovery(&window->page.page, orphans,
                                                   [this](bool copied) { results.push_back(copied); });
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window->dialog));
    }
    QStringList keys() const { return window->rows(kOrphanList, RecoveryEntryList::kKeyRole); }
    // The row counts from zero on the page now shown. It indexes keys() directly, so it must be
    // below the number of rows there.
    void select(int row) { window->clickRow(kOrphanList, keys()[row], RecoveryEntryList::kKeyRole); }

    // Declared before window, so it is destroyed after the dialog that uses it.
    SqliteCreatorOrphanRecovery orphans{db.database(), clock};
    std::unique_ptr<testing::RecoveryDialogWindow> window;
    std::vector<bool> results;
};

TEST_F(CreatorOrphanRecoveryDialogTest, PagesTwentyAtATimeAndCopiesTheChosenEntryAsANewIdea)
{
    // Ten ideas with a draft and a revision each give 20 entries, and the lone revision of Son
    // makes 21, one more than a page holds. The newest come first, so Son leads and the draft of
    // Silinen 10 follows.
    for (int index = 1; index <= 10; ++index)
        orphan(u"Silinen "_s + QString::number(index), u"belge "_s + QString::number(index), true);
    orphan(u"Son"_s, u"son"_s);
    open();
    ASSERT_EQ(keys().size(), 20);
    const QStringList tiles = window->rows(kOrphanList);
    EXPECT_TRUE(tiles[0].startsWith(u"Son\nSürüm\n"_s));
    EXPECT_TRUE(tiles[1].startsWith(u"Silinen 10\nTaslak\n"_s)) << tiles[1].toStdString();
    EXPECT_FALSE(window->enabled(u"creator-orphan-recovery-previous"_s));
    window->click(u"creator-orphan-recovery-next"_s);
    EXPECT_EQ(window->find<QLabel>(u"creator-orphan-recovery-page-number"_s)->text(), u"Sayfa 2"_s);
    ASSERT_EQ(keys().size(), 1) << "the 21st entry, read past the first page's extra row";
    EXPECT_FALSE(window->enabled(u"creator-orphan-recovery-next"_s));
    window->click(u"creator-orphan-recovery-previous"_s);
    ASSERT_EQ(keys().size(), 20);

    EXPECT_FALSE(window->enabled(u"creator-orphan-recovery-copy"_s));
    // Row 1 is the draft of Silinen 10, so the preview, and later the copied task, must carry the
    // draft's text and not the revision's shorter "belge 10".
    select(1);
    EXPECT_TRUE(window->find<QLabel>(u"creator-document-recovery-block-text-0-0"_s)->text().contains(u"belge 10 taslak"_s));
    window->screenshot(u"creator-orphan-recovery-dialog"_s);
    const qint64 ideasBefore = rows(u"creator_content_ideas"_s);
    window->click(u"creator-orphan-recovery-copy"_s);
    EXPECT_EQ(results, std::vector<bool>{true});
    EXPECT_TRUE(window->closed());
    EXPECT_EQ(rows(u"creator_content_ideas"_s), ideasBefore + 1);
    // The join counts the task only if its idea is stored too, so a task left without an idea
    // would not pass.
    EXPECT_EQ(db.value(u"SELECT COUNT(*) FROM creator_idea_tasks t JOIN creator_content_ideas i ON i.id = t.idea_id "
                       "WHERE t.title = 'belge 10 taslak'"_s)
                  .toInteger(),
              1);
}

TEST_F(CreatorOrphanRecoveryDialogTest, AnUnreadableEntryCannotBeChosenAndAFailedCopyKeepsThePreview)
{
    orphan(u"Bozuk"_s, u"bozuk"_s, true);
    // The UPDATE hits every draft stored so far, which is only the one of Bozuk; its revision is
    // left as it was.
    db.execute(u"UPDATE local_document_drafts SET draft_json = '{\"version\":9}'"_s);
    orphan(u"Sağlam"_s, u"sağlam"_s);
    open();
    const QStringList tiles = window->rows(kOrphanList);
    ASSERT_GE(tiles.size(), 2);
    const auto broken = std::find_if(tiles.begin(), tiles.end(), [](const QString &tile) {
        return tile.contains(u"Kayıt okunamadı; kopyalanamaz."_s);
    });
    ASSERT_NE(broken, tiles.end());
    const QAbstractItemModel *model = window->find<QListView>(kOrphanList)->model();
    const QModelIndex brokenRow = model->index(int(broken - tiles.begin()), 0);
    // Takes row 1 when the broken entry is at 0 and row 0 otherwise, so the two compared rows
    // always differ.
    const QModelIndex readableRow = model->index(broken == tiles.begin() ? 1 : 0, 0);
    EXPECT_FALSE(model->flags(brokenRow) & Qt::ItemIsEnabled) << "an unreadable entry is drawn disabled";
    EXPECT_EQ(brokenRow.data(Qt::FontRole), readableRow.data(Qt::FontRole)) << "in an entry's font, not a heading's";
    select(int(broken - tiles.begin()));
    EXPECT_TRUE(window->has(u"creator-orphan-recovery-select-prompt"_s));

    // Sağlam was saved last and has only a revision, so row 0 depends on the table that is emptied
    // below.
    select(0);
    ASSERT_TRUE(window->has(u"creator-document-recovery-preview-title"_s));
    // The deleted idea's revisions vanish before the copy: the store refuses and the preview stays.
    db.execute(u"DELETE FROM local_document_revisions"_s);
    window->click(u"creator-orphan-recovery-copy"_s);
    EXPECT_TRUE(window->has(u"creator-orphan-recovery-copy-error"_s));
    EXPECT_TRUE(window->has(u"creator-document-recovery-preview-title"_s));
    EXPECT_TRUE(results.empty());
    window->click(u"creator-orphan-recovery-cancel"_s);
    EXPECT_EQ(results, std::vector<bool>{false});
}

TEST_F(CreatorOrphanRecoveryDialogTest, NarrowShowsOnePaneAndNothingToRecoverSaysSo)
{
    open();
    EXPECT_TRUE(window->has(u"creator-orphan-recovery-empty"_s));
    window->dialog->reject();
    orphan(u"Silinen"_s, u"metin"_s);
    open(650, 400);
    EXPECT_TRUE(window->dialog->findChild<QWidget *>(u"creator-orphan-recovery-surface-scroll"_s));
    select(0);
    EXPECT_FALSE(window->has(kOrphanList));
    window->click(u"creator-orphan-recovery-back"_s);
    EXPECT_TRUE(window->has(kOrphanList));
    // Going back drops the selection as well, so copying waits for a new choice.
    EXPECT_FALSE(window->enabled(u"creator-orphan-recovery-copy"_s));
}

} // namespace
} // namespace orvel
