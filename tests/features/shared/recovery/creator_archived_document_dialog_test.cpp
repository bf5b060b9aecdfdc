/*
 * Checks the dialog that previews an archived document and brings it back, against a real
 * database. A test marks the idea as deleted, takes a preview from the archive and opens the
 * dialog on it; restoring must clear the mark and answer true. If the stored records change
 * between the preview and the click, the restore must be refused, with nothing written and the
 * dialog left open.
 */
#include "features/shared/recovery/creator_archived_document_dialog.h"

#include "data/repositories/document_recovery_fixture.h"
#include "data/repositories/sqlite_creator_archive_recovery.h"
#include "features/shared/recovery/recovery_dialog_window.h"

#include <QLabel>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// The window is declared after the archive and is therefore destroyed before it, so the dialog,
// which was given the archive, does not outlive it.
class CreatorArchivedDocumentDialogTest : public testing::DocumentRecoveryTest {
protected:
    void open(const CreatorArchivedDocumentPreview &preview)
    {
        // The window before goes first, so that its theme scope ends before the next one begins.
        window.reset();
        window = std::make_unique<testing::RecoveryDialogWindow>();
        window->dialog = showCreatorArchivedDocument(&window->page.page, archive, preview,
                                                     [this](bool restored) { results.push_back(restored); });
        // A failed ASSERT leaves only this helper; the test that called it goes on.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window->dialog));
    }
    // Looks the label up on each call, so it gives the text the dialog shows now, also after a
    // failed restore has replaced it.
    QString text() const { return window->find<QLabel>(u"creator-archived-document-text"_s)->text(); }

    SqliteCreatorArchiveRecovery archive{db.database()};
    std::unique_ptr<testing::RecoveryDialogWindow> window;
    std::vector<bool> results;
};

TEST_F(CreatorArchivedDocumentDialogTest, BringsTheArchivedDocumentBackAsPreviewed)
{
    // The deleted mark is what makes the idea an archived one; restoring is checked by reading it
    // back as 0.
    db.execute(u"UPDATE creator_content_ideas SET is_deleted = 1"_s);
    open(archive.preview(storedIdea()));
    EXPECT_TRUE(text().startsWith(u"Bu önizleme belgeyi değiştirmez."_s));
    EXPECT_EQ(window->find<QLabel>(u"creator-document-recovery-counts"_s)->text(), u"1 sütun · 3 blok"_s);
    window->screenshot(u"creator-archived-document-dialog"_s);
    window->click(u"creator-archived-document-restore"_s);
    EXPECT_EQ(results, std::vector<bool>{true});
    EXPECT_TRUE(window->closed());
    EXPECT_EQ(db.value(u"SELECT is_deleted FROM creator_content_ideas"_s).toInteger(), 0);
}

TEST_F(CreatorArchivedDocumentDialogTest, AChangeAfterThePreviewIsRefusedAndTheDialogStaysUsable)
{
    db.execute(u"UPDATE creator_content_ideas SET is_deleted = 1"_s);
    open(archive.preview(storedIdea()));
    // Changes a block behind the open dialog, so the stored document no longer matches the preview
    // that the restore relies on.
    db.execute(u"UPDATE creator_idea_tasks SET title = 'Sonradan' WHERE id = ?"_s, {edit});
    window->click(u"creator-archived-document-restore"_s);
    EXPECT_EQ(text(), u"İçerik geri getirilemedi. Belge veya oturum değişmiş olabilir; kapatıp önizlemeyi yeniden "
                      u"açın. Kayıtlar değiştirilmedi."_s);
    // Both buttons have to work again after the refusal, so the user can retry or leave.
    EXPECT_TRUE(window->enabled(u"creator-archived-document-restore"_s));
    EXPECT_TRUE(window->enabled(u"creator-archived-document-cancel"_s));
    EXPECT_EQ(db.value(u"SELECT is_deleted FROM creator_content_ideas"_s).toInteger(), 1);
    // A refusal is no answer: the callback stays silent while the dialog is open.
    EXPECT_TRUE(results.empty());
}

} // namespace
} // namespace orvel
