/*
 * Drives a creator document workspace the way a user does and compares what it shows with what has
 * been stored. A test prepares data or parameters, calls `open` with a window width, finds widgets
 * by object name, clicks or types, and lets the event loop settle before it reads results. The
 * workspace, the window, the stores and the list of snack bars belong to the fixture, so anything
 * the workspace has to load must be stored before `open`. Typed text and ticks live in the column
 * editors first; `flush` writes them out, which is why stored titles are read after it while
 * editor text can be read at once.
 */
#include "features/creator/workspace/creator_document_workspace_fixture.h"

#include "core/errors/errors.h"
#include "domain/models/creator/templates/creator_template_codec.h"

#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

namespace orvel {
namespace {

using CreatorDocumentWorkspaceToolbarTest = testing::CreatorDocumentWorkspaceFixture;

// The opened document holds two blocks in one column, "Giriş" and "Kapanış". Replacing "Kapanış"
// therefore gives exactly one match, which the snack bar's count of 1 and the unchanged first line
// both depend on.
TEST_F(CreatorDocumentWorkspaceToolbarTest, FindAndReplaceChangesTheReviewedMatchesAndTheyAreSaved)
{
    open(1400);
    captureSnackBars();
    find<QAbstractButton>(u"creator-document-replace-open"_s)->click();
    testing::settle();
    QDialog *dialog = shownDialog(u"creator-document-replace-dialog"_s);
    ASSERT_TRUE(dialog);
    // While the dialog is open, asking for a freeze must come back not current and must leave the
    // workspace unfrozen. Otherwise the text could be frozen under a replacement that is still to
    // be applied.
    EXPECT_FALSE(workspace->freeze()->isCurrent()) << "a transition waits for the dialog";
    EXPECT_FALSE(workspace->isFrozen());
    dialog->findChild<QLineEdit *>(u"creator-document-replace-query"_s)->setText(u"Kapanış"_s);
    dialog->findChild<QLineEdit *>(u"creator-document-replace-text"_s)->setText(u"Son söz"_s);
    QApplication::processEvents();
    // Applying comes after reviewing: the query and the replacement are entered first, the review
    // step collects the matches, and only then is the apply button pressed. Events are processed
    // between the steps so that each click meets an updated dialog.
    dialog->findChild<QAbstractButton *>(u"creator-document-replace-review"_s)->click();
    QApplication::processEvents();
    dialog->findChild<QAbstractButton *>(u"creator-document-replace-apply"_s)->click();
    testing::settle();

    EXPECT_EQ(snackBars, QStringList{u"1 eşleşme değiştirildi. Geri al her sütunda ayrı çalışır."_s});
    EXPECT_EQ(editorText(0), u"Giriş\nSon söz"_s);
    // The replacement has been checked in the editor above; flushing proves that the same text
    // also reaches storage as the second block's title.
    ASSERT_TRUE(workspace->flush());
    EXPECT_EQ(storedTitles(), (QStringList{u"Giriş"_s, u"Son söz"_s}));
}

// A hit in the second column found from the first: that column becomes active and its editor
// selects the hit.
TEST_F(CreatorDocumentWorkspaceToolbarTest, TheOverviewShowsTheChosenHitInItsColumn)
{
    open(1400);
    picker()->choose(2);
    testing::settle();
    // The word searched for exists only in the second column. Going back to column 0 afterwards
    // makes the later change of active column attributable to the chosen hit and not to the
    // typing.
    typeAtEnd(*workspace->paneEditor(1), u"Ekipman listesi"_s);
    ASSERT_TRUE(workspace->flush());
    workspace->selectActiveColumn(0);
    ASSERT_EQ(workspace->activeColumn(), 0);

    find<QAbstractButton>(u"creator-document-overview-open"_s)->click();
    testing::settle();
    QDialog *dialog = shownDialog(u"creator-document-overview-dialog"_s);
    ASSERT_TRUE(dialog);
    dialog->findChild<QLineEdit *>(u"creator-document-overview-query"_s)->setText(u"listesi"_s);
    QApplication::processEvents();
    clickRow(*dialog, u"creator-document-overview-results"_s, u"creator-document-overview-result-0"_s);
    testing::settle();

    EXPECT_EQ(workspace->activeColumn(), 1);
    // A selection may run backwards, with its base behind its extent, so the start is the smaller
    // offset and the length the absolute difference. In "Ekipman listesi" the hit covers offsets 8
    // to 15, which gives `mid(8, 7)` and so "listesi".
    const EditorTextSelection selection = workspace->paneEditor(1)->session().document().value().selection;
    const QString text = editorText(1);
    EXPECT_EQ(text.mid(std::min(selection.baseOffset, selection.extentOffset),
                       std::abs(selection.extentOffset - selection.baseOffset)),
              u"listesi"_s);
}

// Below 720 px the toolbar is one row whose actions sit in "Belge işlemleri"; the writing
// view narrows every editor to 900 px inside its column.
TEST_F(CreatorDocumentWorkspaceToolbarTest, TheCompactToolbarAndTheWritingView)
{
    open(1400);
    auto *toggle = find<QAbstractButton>(u"creator-writing-mode-toggle"_s);
    ASSERT_TRUE(toggle);
    EXPECT_EQ(toggle->text(), u"Yazma görünümü"_s);
    // At 1400 px the actions are separate buttons, so the menu button must not exist at all. The
    // same lookup succeeds further down, once the window is narrower than 720 px.
    EXPECT_FALSE(find<QWidget>(u"creator-document-actions-menu"_s));
    toggle->click();
    testing::settle();
    EXPECT_TRUE(workspace->isWritingMode());
    EXPECT_EQ(toggle->text(), u"Yazma görünümünden çık"_s);
    EXPECT_EQ(workspace->paneEditor(0)->width(), CreatorDocumentWorkspace::kWritingWidth);
    EXPECT_TRUE(testing::saveScreenshot(*window, u"creator_workspace_writing_view"_s));

    // The window shrinks while the writing view is still on. The mode has to survive the change of
    // toolbar, which shows in the menu offering the text for leaving it.
    window->resize(700, 700);
    testing::settle();
    EXPECT_FALSE(find<QWidget>(u"creator-document-replace-open"_s));
    auto *menuButton = find<QToolButton>(u"creator-document-actions-menu"_s);
    ASSERT_TRUE(menuButton);
    EXPECT_EQ(menuButton->toolTip(), u"Belge işlemleri"_s);
    // Each visible action is written as its data, an equals sign and its text, so that one
    // comparison covers identity, label and order. Hidden actions are skipped because the menu may
    // hold entries that do not apply here.
    QStringList entries;
    for (QAction *action : menuButton->menu()->actions())
        if (action->isVisible())
            entries << action->data().toString() + u"="_s + action->text();
    // Without recovery ports there is no history to offer.
    EXPECT_EQ(entries, (QStringList{u"writing=Yazma görünümünden çık"_s, u"templates=Şablonlar"_s, u"overview=Belgede bul"_s,
                                    u"replace=Bul/değiştir"_s, u"export=Dışa aktar"_s}));
    // The action is picked by its data and not by its label, since the label changes with the
    // mode. Leaving the writing view gives the single column the whole 700 px less the margin on
    // both sides.
    for (QAction *action : menuButton->menu()->actions())
        if (action->data() == u"writing"_s)
            action->trigger();
    testing::settle();
    EXPECT_FALSE(workspace->isWritingMode());
    EXPECT_EQ(workspace->paneEditor(0)->width(), 700 - 2 * CreatorDocumentWorkspace::kWorkspaceMargin);
}

// The full toolbar sits in a box as high as its rows, at most the workspace's height minus 240
// and never outside 48 … 160; rows beyond that scroll. The compact toolbar stays one row.
TEST_F(CreatorDocumentWorkspaceToolbarTest, TheFullToolbarScrollsInABoxBoundByTheHeight)
{
    // 760 px is wide enough to stay above the compact limit of 720 px and narrow enough to make
    // the full toolbar wrap, which the scrolling below needs.
    open(760, 800, true);
    picker()->choose(2);
    testing::settle();
    auto *box = find<QScrollArea>(u"creator-workspace-toolbar-scroll"_s);
    ASSERT_TRUE(box);
    QWidget *toolbar = find<QWidget>(u"creator-document-workspace-toolbar"_s);
    ASSERT_EQ(box->widget(), toolbar);
    EXPECT_EQ(box->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_TRUE(box->verticalScrollBar()->isVisible());
    // The height needed by all rows is measured once and reused for every case. That holds because
    // only the window's height changes, and the always visible scroll bar keeps the viewport's
    // width constant.
    const int rows = toolbar->heightForWidth(box->viewport()->width());
    ASSERT_GT(rows, 60) << "at 760 px the toolbar wraps";

    // The limit is the height minus 240, clamped to 48 … 160. A height of 250 leaves 10 and is
    // raised to 48, 288 lands exactly on 48, 300 gives 60, 330 gives 90, 400 reaches 160, and 1000
    // would give 760 but is held at 160.
    const struct {
        int height;
        int limit;
    } cases[] = {{250, 48}, {288, 48}, {300, 60}, {330, 90}, {400, 160}, {1000, 160}};
    for (const auto &[height, limit] : cases) {
        SCOPED_TRACE(height);
        window->resize(760, height);
        testing::settle();
        ASSERT_EQ(workspace->height(), height);
        EXPECT_EQ(box->maximumHeight(), limit);
        // The box takes the smaller of content and limit, while the toolbar inside is never
        // shorter than the viewport. Scrolling is possible exactly when the rows exceed the limit;
        // as they need more than 60 px, the first three cases must scroll.
        EXPECT_EQ(box->height(), std::min(rows, limit));
        EXPECT_EQ(toolbar->height(), std::max(rows, box->viewport()->height()));
        EXPECT_EQ(box->verticalScrollBar()->maximum() > 0, rows > limit);
    }

    window->resize(760, 300);
    testing::settle();
    EXPECT_TRUE(testing::saveScreenshot(*window, u"creator_workspace_toolbar_low_window"_s));
    // At 300 px the box is 60 px high, so the rows do not fit. Scrolled to the end, the toolbar's
    // top lies above the viewport by the part that is cut off, hence the negative y: rows of 100
    // px in a viewport of 60 would give -40.
    box->verticalScrollBar()->setValue(box->verticalScrollBar()->maximum());
    EXPECT_EQ(toolbar->y(), box->viewport()->height() - rows) << "the last row scrolled into view";
    EXPECT_TRUE(find<QAbstractButton>(u"creator-document-recovery-open"_s)->isVisible());

    // Crossing below 720 px shows another toolbar under the same object name. Comparing the
    // pointers proves that it is a different widget and not the old one squeezed, and the scroll
    // box must be hidden with its content.
    window->resize(700, 300);
    testing::settle();
    QWidget *compact = find<QWidget>(u"creator-document-workspace-toolbar"_s);
    ASSERT_TRUE(compact);
    EXPECT_NE(compact, toolbar);
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(compact->maximumHeight(), CreatorDocumentWorkspace::kCompactToolbarHeight);
    EXPECT_LE(compact->height(), CreatorDocumentWorkspace::kCompactToolbarHeight);
}

// A column whose save failed keeps its text; once another column is active a line points at it.
TEST_F(CreatorDocumentWorkspaceToolbarTest, AFailedSaveInAHiddenColumnIsPointedAt)
{
    // The flag is shared between the test and the save function handed to the workspace, so saving
    // can be made to fail and to work again after the workspace has been opened.
    auto refuse = std::make_shared<bool>(false);
    open(1400, 700, false, [refuse](CreatorDocumentWorkspaceParameters &parameters) {
        // The original save function is copied into the capture before the parameter is
        // overwritten. Reading `parameters.saveDocument` when the call happens would find this
        // wrapper and recurse without end.
        parameters.saveDocument = [refuse, save = parameters.saveDocument](const QList<CreatorIdeaDocumentBlock> &blocks,
                                                                            const QList<CreatorIdeaTask> &expected) {
            // The error is thrown before the original function is called, so a refused save writes
            // nothing and the stored document stays as it was.
            if (*refuse)
                throw StateError(u"Veritabanı kilitli."_s);
            return save(blocks, expected);
        };
    });
    picker()->choose(2);
    testing::settle();
    QTest::mouseClick(workspace->paneEditor(1)->surface(), Qt::LeftButton);
    testing::settle();
    ASSERT_EQ(workspace->activeColumn(), 1);
    typeAtEnd(*workspace->paneEditor(1), u"Notlar"_s);
    *refuse = true;
    EXPECT_FALSE(workspace->flush());
    testing::settle();
    EXPECT_FALSE(find<QWidget>(u"creator-hidden-column-save-error"_s)) << "the failing column is the shown one";

    // Making the first column active turns the failed one into the column that is not active. Only
    // now may the error line appear, and it names the column counting from 1, so index 1 reads "2.
    // sütun".
    QTest::mouseClick(workspace->paneEditor(0)->surface(), Qt::LeftButton);
    testing::settle();
    EXPECT_EQ(workspace->activeColumn(), 0);
    ASSERT_TRUE(find<QWidget>(u"creator-hidden-column-save-error"_s));
    EXPECT_EQ(find<QLabel>(u"creator-hidden-column-save-message"_s)->text(),
              u"2. sütun · Kaydedilemedi · yazdıklarınız korunuyor"_s);
    EXPECT_EQ(editorText(1), u"Notlar"_s);

    *refuse = false;
    // Saving works again from here on. The button must lead to the column with the kept text, and
    // the next successful flush has to remove the line and store "Notlar" behind the first
    // column's blocks.
    find<QAbstractButton>(u"creator-hidden-column-go"_s)->click();
    testing::settle();
    EXPECT_EQ(workspace->activeColumn(), 1);
    EXPECT_TRUE(workspace->flush());
    EXPECT_FALSE(find<QWidget>(u"creator-hidden-column-save-error"_s));
    EXPECT_EQ(storedTitles(), (QStringList{u"Giriş"_s, u"Kapanış"_s, u"Notlar"_s}));
}

// The host hears the to-do progress as the columns show it, a tick not saved yet included.
TEST_F(CreatorDocumentWorkspaceToolbarTest, TheProgressCountsTicksBeforeTheyAreSaved)
{
    const auto todo = container.read(creatorCommandsProvider)
                          ->createIdeaTask(CreatorIdeaTask({.ideaId = ideaId,
                                                            .title = u"Işığı kur"_s,
                                                            .sortOrder = 2,
                                                            .createdAt = Instant::now(),
                                                            .blockType = CreatorIdeaBlockType::todo}));
    ASSERT_TRUE(todo.isSuccess());
    std::vector<std::pair<qint64, qint64>> reported;
    open(1000, 700, false, [&reported](CreatorDocumentWorkspaceParameters &parameters) {
        parameters.onProgress = [&reported](const CreatorTaskProgress &progress) {
            reported.emplace_back(progress.completedCount, progress.todoCount);
        };
    });
    // A first report must arrive from opening alone, before any edit. The pairs hold completed and
    // total: 0 of 1 here, and 1 of 1 after the tick.
    ASSERT_FALSE(reported.empty());
    EXPECT_EQ(reported.back(), (std::pair<qint64, qint64>{0, 1}));

    workspace->paneEditor(0)->session().document().toggleTodo(2);
    testing::settle();
    EXPECT_EQ(reported.back(), (std::pair<qint64, qint64>{1, 1}));
    // No completed row exists in the database yet, although the last report already counts the
    // tick. The figure must therefore come from the editors' content and not from a query.
    EXPECT_EQ(files.count(u"SELECT COUNT(*) FROM creator_idea_tasks WHERE idea_id = ? AND is_completed = 1"_s, {ideaId}),
              0)
        << "counted before the save";
}

// "Şablonlar" appends a picked two-column template behind the one-column document after the
// question, opening the second column with the template's width; "Vazgeç" changes nothing.
TEST_F(CreatorDocumentWorkspaceToolbarTest, ATemplateIsAppendedBehindTheContentAfterTheQuestion)
{
    const Instant created = Instant::parse(u"2026-03-01T09:00:00.000Z"_s);
    // The layout's lists hold the column weights and the number of blocks per column. With {2, 1},
    // "Kutu açılışı" and "Detaylar" belong to the first column and "Sonuç" to the second.
    const CreatorTemplate source({.id = u"5d0f3c1e-2b7a-4c3d-8e9f-0a1b2c3d4e5f"_s,
                                  .name = u"Ürün incelemesi"_s,
                                  .blocks = {{.title = u"Kutu açılışı"_s, .createdAt = created},
                                             {.title = u"Detaylar"_s, .createdAt = created},
                                             {.title = u"Sonuç"_s, .createdAt = created}},
                                  .layout = CreatorTemplateLayout(2, {2.0, 3.0}, {2, 1}),
                                  .createdAt = created,
                                  .updatedAt = created});
    store()->write(u"templates"_s, CreatorTemplateCodec::encode({source}), std::nullopt);
    inPageStack = true;
    open(1200);
    // Runs the way from the toolbar button to the question, which both halves of the test need. It
    // uses EXPECT because an ASSERT cannot return from a function with a result; the callers
    // therefore have to assert that the returned dialog is not null.
    const auto pick = [&] {
        QTest::mouseClick(find<QAbstractButton>(u"creator-document-templates-open"_s), Qt::LeftButton);
        testing::settle();
        QAbstractButton *picked = find<QAbstractButton>(u"creator-template-pick-"_s + source.id());
        EXPECT_TRUE(picked);
        if (picked)
            QTest::mouseClick(picked, Qt::LeftButton);
        // The dialog may appear some time after the click, so the lookup is repeated until it
        // succeeds. The predicate stores what it finds, and the pointer stays null when the wait
        // times out.
        QDialog *question = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] { return (question = find<QDialog>(u"creator-template-import-confirmation"_s)); }));
        return question;
    };

    QDialog *question = pick();
    ASSERT_TRUE(question);
    EXPECT_EQ(question->findChild<QLabel *>(u"creator-template-import-text"_s)->text(),
              u"“Ürün incelemesi” şablonundan 3 blok eklenecek.\n\nMevcut 2 blok silinmez veya değiştirilmez. Şablonun "
              "her sütunu, belgedeki aynı numaralı sütunun sonuna eklenir.\n\nSütun sayısı 1 → 2 olacak; yeni sütunlar "
              "açılacak. Mevcut sütun genişlikleri korunur."_s);
    // The wrapped question gets the height its lines need at the width it is shown in.
    QLabel *text = question->findChild<QLabel *>(u"creator-template-import-text"_s);
    EXPECT_GE(text->height(), text->heightForWidth(text->width()));
    EXPECT_TRUE(testing::saveScreenshot(*question, u"creator_workspace_template_question"_s));
    QTest::mouseClick(question->findChild<QAbstractButton *>(u"creator-template-import-cancel"_s), Qt::LeftButton);
    testing::settle();
    EXPECT_EQ(storedTitles(), (QStringList{u"Giriş"_s, u"Kapanış"_s})) << "a refusal appends nothing";
    // The button has to be usable again after a refusal, as the second round starts by clicking
    // it.
    EXPECT_TRUE(find<QAbstractButton>(u"creator-document-templates-open"_s)->isEnabled());

    question = pick();
    ASSERT_TRUE(question);
    QTest::mouseClick(question->findChild<QAbstractButton *>(u"creator-template-import-apply"_s), Qt::LeftButton);
    // Applying does not have to be finished when the click returns, so the test waits until the
    // document reports two columns. The null check covers moments during the change in which there
    // is no document.
    ASSERT_TRUE(QTest::qWaitFor([&] { return workspace->document() && workspace->document()->count() == 2; }));
    testing::settle();
    // Stored order goes column by column: the document's two blocks, then the template's two for
    // the first column, then the one for the second.
    EXPECT_EQ(storedTitles(), (QStringList{u"Giriş"_s, u"Kapanış"_s, u"Kutu açılışı"_s, u"Detaylar"_s, u"Sonuç"_s}));
    const std::optional<Json> layout = storedLayout();
    ASSERT_TRUE(layout);
    EXPECT_EQ((*layout)["count"], 2);
    // The existing column keeps its weight of 1.0 and the template's 2.0 for that position is
    // dropped. Only the newly opened column takes over its weight from the template, 3.0.
    EXPECT_EQ((*layout)["weights"], Json::array({1.0, 3.0})) << "the document's width kept, the template's for the new";
    EXPECT_EQ(workspace->layoutMessage(), std::nullopt);
    ASSERT_TRUE(workspace->paneEditor(1));
    EXPECT_EQ(workspace->paneEditor(1)->session().document().value().text, u"Sonuç"_s);
}

} // namespace
} // namespace orvel
