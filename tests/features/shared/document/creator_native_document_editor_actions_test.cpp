/*
 * Checks what the hosted editor does when its surface, dialogs or overview ask it to act on the
 * document. Some requests go through real clicks and keys, others through the callbacks in the
 * surface's configuration, called as the surface would call them. In several cases the request
 * describes a state the document no longer has, and the editor has to refuse it and leave the
 * document alone. The results are read from the controller, the session, the recorded link
 * launches and the messages shown.
 */
#include "features/shared/document/creator_native_document_editor_fixture.h"

#include "editor/viewport/editor_viewport_memory.h"
#include "features/shared/document/dialogs/creator_overview_data.h"
#include "ui/widgets/snack_bar_overlay.h"

#include <QDialog>
#include <QListWidget>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using testing::HostedEditorPage;
using testing::ideaTask;

TEST(CreatorNativeDocumentEditorActions, CellEditsMadeInPlaceAreCheckedAgainstTheDocument)
{
    HostedEditorPage f({ideaTask(1, u"giriş"_s), testing::tableTask(2, u"tablo"_s, DocumentTable::blank())});
    // Hands the editor a cell edit as a pair: the table the edit started from and the table it
    // wants. No value in the answer means the edit was applied; a text is the reason for refusing
    // it. The row key is read anew on each call.
    const auto change = [&](const DocumentTable &source, const DocumentTable &candidate) {
        return f.surface().configuration().onTableChanged(f.controller().rows()[1].localKey(), source, candidate);
    };
    const DocumentTable shown = *f.controller().rows()[1].table();
    const QString cell = shown.rows().front().cells().front().id();
    const DocumentTable edited = shown.updateCell(cell, {.text = u"yeni"_s});

    // The document still holds `shown`, so an edit that claims to start from `edited` is stale.
    // Applying it could overwrite a change made elsewhere.
    EXPECT_EQ(change(edited, edited), std::optional(u"Tablo değişti; güncel hücreyi yeniden seçin."_s))
        << "the edit did not start from the table the document holds";
    // The source is current this time, so the 1,100,000 characters in one cell are the only ground
    // for the refusal.
    const DocumentTable huge = shown.updateCell(cell, {.text = QString(1100000, u'a')});
    EXPECT_EQ(change(shown, huge), std::optional(u"Bu değişiklik tablonun içerik sınırına uymuyor; uygulanmadı."_s));
    // The edit still starts from `shown` and is accepted, which also proves that the two refusals
    // before it changed nothing.
    EXPECT_EQ(change(shown, edited), std::nullopt);
    EXPECT_EQ(*f.controller().rows()[1].table(), edited);

    f.typeAtEnd(u"!"_s);
    f.session->receiveTasks({ideaTask(1, u"uzak"_s), testing::tableTask(2, u"tablo"_s, DocumentTable::blank())});
    ASSERT_TRUE(f.session->hasConflict());
    // `edited` is the table the document holds now, so the source check passes and the refusal
    // comes from the conflict alone.
    EXPECT_EQ(change(edited, edited.updateCell(cell, {.text = u"son"_s})),
              std::optional(u"Belge şu anda değiştirilemiyor; hücre değişikliği uygulanmadı."_s));
}

TEST(CreatorNativeDocumentEditorActions, TheLinkOpensOnlyWhileItsSelectionIsUnchanged)
{
    HostedEditorPage f({ideaTask(1, u"orvel sitesi"_s)});
    f.controller().setSelection(EditorTextSelection::range(0, 5));
    f.controller().applyInlineStyle([](const DocumentInlineStyle &style) {
        return style.copyWith({.link = u"https://orvel.app"_s});
    });
    QTest::mouseClick(f.editor->findChild<QToolButton *>(u"creator-open-link"_s), Qt::LeftButton);
    QDialog *dialog = f.dialog(u"creator-document-link-dialog"_s);
    ASSERT_TRUE(dialog);
    // Offsets 1 to 4 lie inside the same link, so the address would not differ. The dialog still
    // refuses, because it compares the selection and not just the link.
    f.controller().setSelection(EditorTextSelection::range(1, 4));
    QTest::mouseClick(dialog->findChild<QPushButton *>(u"creator-link-open"_s), Qt::LeftButton);
    EXPECT_TRUE(f.launcher.opened.isEmpty());
    EXPECT_EQ(dialog->findChild<QLabel *>(u"creator-link-error"_s)->text(),
              u"Belge veya seçim değişti. Bağlantıyı yeniden seçip açın."_s);
    // The refusal leaves the dialog open with its error. It is closed here so that the second
    // attempt starts from a fresh one with the original selection.
    dialog->reject();
    QApplication::processEvents();

    f.controller().setSelection(EditorTextSelection::range(0, 5));
    QTest::mouseClick(f.editor->findChild<QToolButton *>(u"creator-open-link"_s), Qt::LeftButton);
    dialog = f.dialog(u"creator-document-link-dialog"_s);
    ASSERT_TRUE(dialog);
    QTest::mouseClick(dialog->findChild<QPushButton *>(u"creator-link-open"_s), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(f.launcher.opened, QStringList{u"https://orvel.app"_s});
    EXPECT_TRUE(f.editor->flush()) << "the dialog is closed";
}

TEST(CreatorNativeDocumentEditorActions, HeadingsOverviewTargetsAndTheShortcutsKeyMoveTheEditor)
{
    CreatorIdeaTask heading = ideaTask(3, u"Son bölüm"_s);
    heading = CreatorIdeaTask(CreatorIdeaTaskFields{.id = heading.id(),
                                                    .syncId = heading.syncId(),
                                                    .ideaId = heading.ideaId(),
                                                    .title = heading.title(),
                                                    .createdAt = heading.createdAt(),
                                                    .blockType = CreatorIdeaBlockType::paragraph,
                                                    .textFormat = DocumentTextFormat(1)});
    HostedEditorPage f({ideaTask(1, u"giriş"_s), ideaTask(2, u"gövde"_s), heading});
    // "giriş" and "gövde" have five characters each plus a line break, so the rows start at 0, 6
    // and 12, and the heading is at 12.
    const int headingStart = f.controller().lineStarts()[2];

    QTest::mouseClick(f.editor->findChild<QToolButton *>(u"creator-open-headings"_s), Qt::LeftButton);
    QDialog *headings = f.dialog(u"creator-headings-dialog"_s);
    ASSERT_TRUE(headings);
    auto *list = headings->findChild<QListWidget *>(u"creator-headings-list"_s);
    ASSERT_EQ(list->count(), 1);
    // List items are drawn in the viewport and visualItemRect gives viewport coordinates, so the
    // click has to go there and not to the list widget.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    QApplication::processEvents();
    EXPECT_EQ(f.controller().value().selection, EditorTextSelection::collapsed(headingStart));

    // A target names a row by key and a range within that row. With the body row starting at 6,
    // the range 1 to 3 becomes 7 to 9 in the document.
    CreatorOverviewTarget target;
    target.controller = &f.controller();
    target.rowKey = f.controller().rows()[1].localKey();
    target.start = 1;
    target.end = 3;
    target.text = u"gövde"_s;
    EXPECT_TRUE(f.editor->revealOverviewTarget(target));
    const int bodyStart = f.controller().lineStarts()[1];
    EXPECT_EQ(f.controller().value().selection, EditorTextSelection::range(bodyStart + 1, bodyStart + 3));
    // The text is compared with the row as it is now. When they differ the offsets may point at
    // other words, so the editor reports failure instead of selecting them.
    target.text = u"başka"_s;
    EXPECT_FALSE(f.editor->revealOverviewTarget(target)) << "the row's text changed";

    // The surface's key for the shortcut list opens the reference.
    f.focusSurface();
    QTest::keyClick(&f.surface(), Qt::Key_Slash, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_TRUE(f.dialog(u"creator-editor-shortcuts"_s));
}

TEST(CreatorNativeDocumentEditorActions, AFailedA4LayoutReturnsToTheContinuousView)
{
    HostedEditorPage f({ideaTask(1, u"giriş"_s)});
    QTest::mouseClick(f.editor->findChild<QToolButton *>(u"creator-paper-mode-toggle"_s), Qt::LeftButton);
    ASSERT_TRUE(f.session->viewportMemory().paperMode);
    // Reports the failure through the surface's own callback, so no layout has to fail for real.
    // The paper mode then has to be off in two places: the session's memory, where the toggle had
    // set it, and the configuration the surface draws from.
    f.surface().configuration().onPaperLayoutError(u"ölçüm başarısız"_s);
    EXPECT_FALSE(f.session->viewportMemory().paperMode);
    EXPECT_FALSE(f.surface().configuration().paperMode);
    EXPECT_EQ(SnackBarOverlay::of(f.editor).currentMessage(), u"A4 düzeni açılamadı; kesintisiz görünüme dönüldü."_s);
}

} // namespace
} // namespace orvel
