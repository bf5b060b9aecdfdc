/*
 * Drives the document workspace through its widgets and checks what reaches the database: the
 * column layout, the freeze a transition puts on the workspace, and the way an open dialog or an
 * unfinished word holds other actions back. The fixture's open() builds the workspace in window. A
 * test that needs a second start resets window, lets events settle and opens again, so what it
 * then sees has been read back from storage. A freeze returns an EditorTransitionPause whose time
 * bound lands in delays, and the tests run that bound by hand instead of waiting for it.
 */
#include "features/creator/workspace/creator_document_workspace_fixture.h"

namespace orvel {
namespace {

using CreatorDocumentWorkspaceTest = testing::CreatorDocumentWorkspaceFixture;

// Column indexes count from 0 in the code and from 1 on screen: selectTab(2) makes activeColumn()
// 2 while the label reads "Aktif: 3. sütun". With a single column there is no such label, which is
// why it is checked as absent before the choice.
TEST_F(CreatorDocumentWorkspaceTest, ChoosingThreeColumnsStoresTheLayoutAndShowsTheActiveColumn)
{
    open(1400);
    EXPECT_EQ(picker()->text(), u"1 sütun ▾"_s);
    EXPECT_FALSE(find<QLabel>(u"creator-document-active-column"_s));

    picker()->choose(3);
    testing::settle();

    const std::optional<Json> layout = storedLayout();
    // ASSERT rather than EXPECT, because the lines below dereference the optional and must not run
    // on an empty one.
    ASSERT_TRUE(layout);
    EXPECT_EQ((*layout)["kind"], "layout");
    EXPECT_EQ((*layout)["count"], 3);
    EXPECT_EQ((*layout)["weights"], Json::parse("[1.0, 1.0, 1.0]"));
    EXPECT_EQ((*layout)["idea_sync_id"], ideaSyncId.toStdString());
    // The row itself carries the idea's sync id, so another device finds the same layout.
    const auto rows = files.query(u"SELECT document_json FROM creator_workspace_documents WHERE sync_id = ?"_s,
                                  {u"creator-layout:"_s + ideaSyncId});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(Json::parse(rows.front().text(u"document_json"_s).toStdString())["count"], 3);

    EXPECT_EQ(picker()->text(), u"3 sütun ▾"_s);
    ASSERT_TRUE(find<QLabel>(u"creator-document-active-column"_s));
    EXPECT_EQ(find<QLabel>(u"creator-document-active-column"_s)->text(), u"Aktif: 1. sütun"_s);
    EXPECT_EQ(columns()->configuration().columnCount, 3);

    columns()->selectTab(2);
    testing::settle();
    EXPECT_EQ(workspace->activeColumn(), 2);
    EXPECT_EQ(find<QLabel>(u"creator-document-active-column"_s)->text(), u"Aktif: 3. sütun"_s);

    // A reopened workspace reads the same columns back.
    window.reset();
    // The destroyed window's pending events run out here, before a second workspace opens over the
    // same rows.
    testing::settle();
    open(1400);
    EXPECT_EQ(picker()->text(), u"3 sütun ▾"_s);
    EXPECT_EQ(workspace->columnWeights(), (QList<double>{1, 1, 1}));
}

// The text typed in the second column is what makes going back to one column a refusal. A refusal
// changes nothing: the picker returns to two columns and the stored count stays 2. It is also no
// layout failure, so layoutMessage() stays empty and no error line with a reload appears.
TEST_F(CreatorDocumentWorkspaceTest, ARefusedColumnCountIsASnackBarWithTheBareMessage)
{
    open(1400);
    picker()->choose(2);
    testing::settle();
    typeAtEnd(*workspace->paneEditor(1), u"Kurgu"_s);
    // The bar stays up until the test lets it go, so the screenshot shows it.
    std::vector<std::function<void()>> expiries;
    // Replaces the overlay's timer: the duration is ignored and the expiry is kept for the test to
    // call. The message is read here, at the moment the bar's expiry is scheduled.
    SnackBarOverlay::install(window.get(), [&](std::chrono::milliseconds, std::function<void()> expire) {
        snackBars << SnackBarOverlay::of(window.get()).currentMessage();
        expiries.push_back(std::move(expire));
    });

    picker()->choose(1);
    testing::settle();
    EXPECT_EQ(snackBars,
              QStringList{u"Kaldırılacak sütunlarda içerik var. Önce içeriği taşıyın veya sütunları boşaltın."_s});
    EXPECT_FALSE(workspace->layoutMessage());
    EXPECT_FALSE(find<QWidget>(u"creator-document-layout-error"_s));
    EXPECT_EQ(picker()->text(), u"2 sütun ▾"_s);
    EXPECT_EQ((*storedLayout())["count"], 2);
    EXPECT_TRUE(testing::saveScreenshot(*window, u"creator_workspace_column_count_refused"_s));
    // The exchange empties the list before the loop starts, so an expiry that schedules another
    // bar appends to a fresh vector and not to the one being walked.
    for (auto &expire : std::exchange(expiries, {}))
        expire();
    testing::settle();
}

// The layout row is changed by plain SQL and no provider is invalidated, so the workspace still
// believes in the weights 1 and 1 when the drag ends. The save then finds other weights stored and
// is refused. From there flush() and requestPop() both fail until the reload button takes over the
// stored [3, 1], which drops the dragged widths.
TEST_F(CreatorDocumentWorkspaceTest, ALayoutChangedElsewhereRefusesTheDragAndTheLeavingUntilReloaded)
{
    open(1400);
    picker()->choose(2);
    testing::settle();
    ASSERT_TRUE(storedLayout());
    files.execute(u"UPDATE creator_workspace_documents SET document_json = json_set(document_json, '$.weights', "
                  "json('[3, 1]')) WHERE sync_id = ?"_s,
                  {u"creator-layout:"_s + ideaSyncId});

    columns()->startResize(0);
    columns()->updateResize(60);
    columns()->endResize();
    testing::settle();

    const QString message = u"Sütun düzeni kaydedilemedi: Bad state: Sütun düzeni başka cihazda değişti. "
                            "Güncel düzeni yükleyin."_s;
    ASSERT_TRUE(workspace->layoutMessage());
    EXPECT_EQ(*workspace->layoutMessage(), message);
    ASSERT_TRUE(find<QLabel>(u"creator-document-layout-message"_s));
    EXPECT_EQ(find<QLabel>(u"creator-document-layout-message"_s)->text(), message);
    auto *reload = find<QAbstractButton>(u"creator-document-layout-reload"_s);
    ASSERT_TRUE(reload);
    EXPECT_EQ(reload->text(), u"Düzeni yükle"_s);
    // The other device's weights stay stored, and the page cannot be left over them.
    EXPECT_EQ((*storedLayout())["weights"], Json::parse("[3, 1]"));
    EXPECT_FALSE(workspace->flush());
    // Asked twice with the events run in between: the refusal must also hold after whatever the
    // first request set going.
    EXPECT_FALSE(workspace->requestPop());
    testing::settle();
    EXPECT_FALSE(workspace->requestPop());

    reload->click();
    testing::settle();
    EXPECT_FALSE(workspace->layoutMessage());
    EXPECT_FALSE(find<QWidget>(u"creator-document-layout-error"_s));
    EXPECT_EQ(workspace->columnWeights(), (QList<double>{3, 1}));
    EXPECT_TRUE(workspace->flush());
    EXPECT_EQ(storedRowIds().size(), 2);
}

// The device's own record of where the editor was: the active column comes back on reopening.
TEST_F(CreatorDocumentWorkspaceTest, TheActiveColumnIsKeptInThePositionRecord)
{
    open(1400);
    picker()->choose(2);
    testing::settle();
    workspace->selectActiveColumn(1);
    // The flush comes before the read below, so the record has to be in the store once flush() has
    // returned true.
    ASSERT_TRUE(workspace->flush());
    const std::optional<Json> record = store()->read(u"editor-position:"_s + QString::number(ideaId));
    ASSERT_TRUE(record);
    // The key is built from the local idea id, while the owner inside the record is the idea's
    // sync id.
    EXPECT_EQ((*record)["_owner"], ideaSyncId.toStdString());
    EXPECT_EQ((*record)["position"]["active_column"], 1) << record->dump();

    window.reset();
    testing::settle();
    open(1400);
    EXPECT_EQ(workspace->activeColumn(), 1);
    EXPECT_EQ(find<QLabel>(u"creator-document-active-column"_s)->text(), u"Aktif: 2. sütun"_s);
}

// The stored weights become widths only when the columns stand side by side. The gap between two
// columns is 12: at 800 the two columns share 788, 394 each. One pixel less, 799, switches two
// columns to tabs.
TEST_F(CreatorDocumentWorkspaceTest, ColumnsStandSideBySideOrInTabsByWidth)
{
    struct Case {
        int width;
        int count;
        QList<double> weights;
        CreatorColumnsArrangement arrangement;
        QList<double> widths;
    };
    // In the last case two gaps leave 1212 - 24 = 1188. By weight 1:1:4 that would be 198, 198 and
    // 792, but the narrow columns come out at 240 and the wide one takes the rest, 1188 - 480 =
    // 708. The tabs case has no widths because they are not compared there.
    const Case cases[] = {
        {800, 2, {1, 1}, CreatorColumnsArrangement::sideBySide, {394, 394}},
        {799, 2, {1, 1}, CreatorColumnsArrangement::tabs, {}},
        {1212, 3, {1, 1, 4}, CreatorColumnsArrangement::sideBySide, {240, 240, 708}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.width);
        Json layout = {{"count", c.count}, {"assignments", Json::object()}, {"weights", Json::array()}};
        for (const double weight : c.weights)
            layout["weights"].push_back(weight);
        // The third argument is the layout stored right now; from the second pass on that is the
        // one the previous case wrote.
        store()->write(u"layout:"_s + QString::number(ideaId), layout, storedLayout());
        // The margin is added on both sides so that the columns themselves get exactly c.width,
        // which the check below confirms.
        open(c.width + 2 * CreatorDocumentWorkspace::kWorkspaceMargin);
        ASSERT_TRUE(columns());
        EXPECT_EQ(columns()->width(), c.width);
        EXPECT_EQ(columns()->arrangement(), c.arrangement);
        if (c.arrangement == CreatorColumnsArrangement::tabs) {
            QStringList tabs;
            // The columns hold other buttons as well, so tabs are picked out by being visible and
            // by their text.
            for (QAbstractButton *tab : columns()->findChildren<QAbstractButton *>())
                if (tab->isVisible() && tab->text().startsWith(u"Sütun"_s))
                    tabs << tab->text();
            EXPECT_EQ(tabs, (QStringList{u"Sütun 1"_s, u"Sütun 2"_s}));
        } else {
            EXPECT_EQ(columns()->laidOutWidths(), c.widths);
        }
        window.reset();
        testing::settle();
    }
}

// A transition whose other participant keeps a column's input: resuming fails and the
// workspace stays frozen, refusing to close, until the transition's bound; then it stores what
// it showed, opens the document again from the database and can be closed.
TEST_F(CreatorDocumentWorkspaceTest, AWorkspaceHeldByAForeignLeaseLeavesTheTransitionAfterItsBound)
{
    open(1000);
    CreatorNativeDocumentEditor *editor = workspace->paneEditor(0);
    ASSERT_TRUE(editor);
    typeAtEnd(*editor, u" yeni"_s);

    const std::shared_ptr<EditorTransitionPause> pause = workspace->freeze();
    // While its pause is still current, a second freeze returns the same object and schedules no
    // further bound.
    EXPECT_EQ(workspace->freeze(), pause);
    ASSERT_TRUE(workspace->isFrozen());
    ASSERT_EQ(delays.size(), 1u);
    EXPECT_EQ(delays.front().first, std::chrono::milliseconds(30000));
    EXPECT_TRUE(pause->paused().get());
    EXPECT_TRUE(pause->isCurrent());
    // A second lease on the column's input. The pause stops being current at once, although the
    // workspace stays frozen. The variable keeps this lease alive to the end of the test.
    const std::shared_ptr<EditorInputLease> foreign = editor->session().document().suspendInput();

    EXPECT_FALSE(pause->isCurrent());
    EXPECT_FALSE(pause->checkpoint().get());
    EXPECT_FALSE(pause->resume());
    // A pause that lost its lease is not handed out again; while the column is still held a
    // new freeze is blocked and the old pause keeps every column, its bound still running.
    const std::shared_ptr<EditorTransitionPause> again = workspace->freeze();
    EXPECT_NE(again, pause);
    // A blocked pause still answers paused() with true; what marks it as blocked is that it is not
    // current and cannot checkpoint.
    EXPECT_TRUE(again->paused().get());
    EXPECT_FALSE(again->isCurrent());
    EXPECT_FALSE(again->checkpoint().get());
    EXPECT_FALSE(pause->canResume());
    EXPECT_FALSE(pause->resume());
    EXPECT_TRUE(workspace->isFrozen());
    EXPECT_TRUE(editor->session().document().inputSuspended());
    EXPECT_FALSE(workspace->flush());
    EXPECT_FALSE(workspace->requestPop());
    EXPECT_EQ(delays.size(), 1u) << "no second pause was made";

    // Taken out of the list before it is called, since the bound reopens the document and anything
    // it schedules would be added to delays while its own entry was running.
    const auto bound = std::move(delays.front().second);
    delays.clear();
    bound();
    testing::settle();
    EXPECT_FALSE(workspace->isFrozen());
    EXPECT_EQ(storedTitles(), (QStringList{u"Giriş"_s, u"Kapanış yeni"_s}));
    CreatorNativeDocumentEditor *rebuilt = workspace->paneEditor(0);
    ASSERT_TRUE(rebuilt);
    EXPECT_NE(&rebuilt->session().document(), &editor->session().document());
    // The foreign lease is still held at this point, but it belongs to the previous document
    // object, so the rebuilt column accepts typing.
    EXPECT_FALSE(rebuilt->session().document().inputSuspended());
    typeAtEnd(*rebuilt, u" tekrar"_s);
    EXPECT_TRUE(workspace->flush());
    EXPECT_EQ(storedTitles(), (QStringList{u"Giriş"_s, u"Kapanış yeni tekrar"_s}));
}

// Someone took a column's input and gave it back while the workspace was frozen: the pause no
// longer knows who holds the column. A new freeze replaces it with a pause over the same
// columns, which checkpoints and resumes; the old one answers nothing any more.
TEST_F(CreatorDocumentWorkspaceTest, APauseThatLostItsHoldMakesWayForANewOne)
{
    open(1000);
    CreatorNativeDocumentEditor *editor = workspace->paneEditor(0);
    ASSERT_TRUE(editor);
    typeAtEnd(*editor, u" ilk"_s);
    EditorDocumentController &controller = editor->session().document();

    const std::shared_ptr<EditorTransitionPause> old = workspace->freeze();
    ASSERT_TRUE(old->paused().get());
    // Taken and released in one step: nobody else holds the column afterwards, yet the pause does
    // not become current again.
    controller.suspendInput()->release();
    EXPECT_FALSE(old->isCurrent());

    const std::shared_ptr<EditorTransitionPause> renewed = workspace->freeze();
    EXPECT_NE(renewed, old);
    EXPECT_EQ(workspace->freeze(), renewed);
    EXPECT_TRUE(workspace->isFrozen());
    EXPECT_TRUE(controller.inputSuspended());
    // Unlike a blocked pause, a replaced one answers false even to paused(), and neither resume()
    // nor retire() can end the freeze its successor holds.
    EXPECT_FALSE(old->paused().get());
    EXPECT_FALSE(old->canResume());
    EXPECT_FALSE(old->resume());
    EXPECT_FALSE(old->retire());
    EXPECT_TRUE(workspace->isFrozen());
    // Each of the two pauses scheduled its own bound; the first entry belongs to the old one.
    ASSERT_EQ(delays.size(), 2u);
    // The old pause's bound no longer ends the freeze: the new pause holds the workspace.
    delays.front().second();
    EXPECT_TRUE(workspace->isFrozen());
    // The same editor is still in place, so the late bound did not rebuild the columns either.
    EXPECT_EQ(workspace->paneEditor(0), editor);

    EXPECT_TRUE(renewed->paused().get());
    EXPECT_TRUE(renewed->isCurrent());
    // The checkpoint stores the text typed before the first freeze while the workspace is still
    // frozen.
    EXPECT_TRUE(renewed->checkpoint().get());
    EXPECT_EQ(storedTitles(), (QStringList{u"Giriş"_s, u"Kapanış ilk"_s}));
    EXPECT_TRUE(renewed->resume());
    EXPECT_FALSE(workspace->isFrozen());
    EXPECT_FALSE(controller.inputSuspended());
    typeAtEnd(*editor, u" son"_s);
    EXPECT_EQ(editorText(0), u"Giriş\nKapanış ilk son"_s);
    EXPECT_TRUE(workspace->flush());
    EXPECT_EQ(storedTitles(), (QStringList{u"Giriş"_s, u"Kapanış ilk son"_s}));
}

// A column editor with a dialog open that can still change its document keeps a transition
// out: the pause is blocked and nothing was paused or leased. Once the dialog is closed the
// column saves as before and a freeze takes hold.
TEST_F(CreatorDocumentWorkspaceTest, AnEditorDialogBlocksTheFreezeBeforeAnythingIsPaused)
{
    open(1000);
    CreatorNativeDocumentEditor *editor = workspace->paneEditor(0);
    ASSERT_TRUE(editor);
    EditorDocumentController &controller = editor->session().document();
    // The range 0 to 5 covers the five letters of "Giriş", the first block, so the style button
    // has a selection to work on.
    controller.setSelection(EditorTextSelection::range(0, 5));
    auto *style = editor->findChild<QAbstractButton *>(u"creator-format-inline-style"_s);
    ASSERT_TRUE(style);
    style->click();
    QApplication::processEvents();
    QDialog *dialog = shownDialog(u"creator-inline-style-dialog"_s);
    ASSERT_TRUE(dialog);

    const std::shared_ptr<EditorTransitionPause> blocked = expectBlockedFreeze();
    EXPECT_TRUE(delays.empty()) << "no transition bound runs";

    dialog->findChild<QAbstractButton *>(u"creator-style-cancel"_s)->click();
    testing::settle();
    typeAtEnd(*editor, u" sonra"_s);
    EXPECT_TRUE(workspace->flush()) << "the column's session was never paused";
    EXPECT_EQ(storedTitles(), (QStringList{u"Giriş"_s, u"Kapanış sonra"_s}));
    const std::shared_ptr<EditorTransitionPause> pause = workspace->freeze();
    // The blocked pause is not kept for reuse: once the dialog is gone, a freeze makes a new one
    // that is current.
    EXPECT_NE(pause, blocked);
    EXPECT_TRUE(workspace->isFrozen());
    EXPECT_TRUE(controller.inputSuspended());
    EXPECT_TRUE(pause->paused().get());
    EXPECT_TRUE(pause->isCurrent());
    EXPECT_TRUE(pause->resume());
}

// A word still being composed is not yet part of the document's text, so the export refuses with a
// snack bar and opens no dialog. After the commit the same button opens it.
TEST_F(CreatorDocumentWorkspaceTest, TheExportWaitsForTheWordBeingComposed)
{
    open(1000);
    captureSnackBars();
    const auto exportDialog = [&] {
        for (QDialog *dialog : window->findChildren<QDialog *>(u"creator-document-export-dialog"_s))
            if (dialog->isVisible())
                return dialog;
        // The cast gives both returns the type QDialog *; a bare nullptr would make the lambda's
        // return type ambiguous and not compile.
        return static_cast<QDialog *>(nullptr);
    };
    CreatorNativeDocumentEditor *editor = workspace->paneEditor(0);
    ASSERT_TRUE(editor);
    typeAtEnd(*editor, QString());
    // The first argument is preedit text, shown but not committed, which is what starts the
    // composition.
    QInputMethodEvent compose(u"ş"_s, {});
    QApplication::sendEvent(editor->surface(), &compose);
    ASSERT_TRUE(editor->session().document().compositionIsActive());

    find<QAbstractButton>(u"creator-document-export-open"_s)->click();
    testing::settle();
    EXPECT_EQ(snackBars, QStringList{u"Önce yazmakta olduğunuz kelimeyi tamamlayın."_s});
    EXPECT_FALSE(exportDialog());

    // An event with empty preedit text and a commit string ends the composition and inserts the
    // letter.
    QInputMethodEvent commit;
    commit.setCommitString(u"ş"_s);
    QApplication::sendEvent(editor->surface(), &commit);
    ASSERT_FALSE(editor->session().document().compositionIsActive());
    find<QAbstractButton>(u"creator-document-export-open"_s)->click();
    testing::settle();
    QDialog *dialog = exportDialog();
    ASSERT_TRUE(dialog);
    // Still the one message from the first attempt, so the second click gave no warning.
    EXPECT_EQ(snackBars.size(), 1);
    dialog->reject();
    testing::settle();
}

TEST_F(CreatorDocumentWorkspaceTest, ScreenshotsWithThreeColumns)
{
    open(1400, 800);
    picker()->choose(3);
    testing::settle();
    for (const auto &[width, name] : {std::pair{1400, u"creator_workspace_1400"_s}, std::pair{900, u"creator_workspace_900"_s},
                                      std::pair{700, u"creator_workspace_700"_s}}) {
        window->resize(width, 800);
        testing::settle();
        EXPECT_TRUE(testing::saveScreenshot(*window, name));
    }
    window->resize(1400, 800);
    testing::settle();
    auto *paper = workspace->paneEditor(0)->findChild<QAbstractButton *>(u"creator-paper-mode-toggle"_s);
    ASSERT_TRUE(paper);
    paper->click();
    testing::settle();
    // The tooltip names what the next click does: with the A4 pages on, it offers the continuous
    // view.
    EXPECT_EQ(paper->toolTip(), u"Kesintisiz görünüm"_s);
    EXPECT_TRUE(testing::saveScreenshot(*window, u"creator_workspace_1400_a4"_s));
}

} // namespace
} // namespace orvel
