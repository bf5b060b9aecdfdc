/*
 * Exercises the idea detail page over a real database: its list and cards views, timer, time
 * entries, recovery history and restores. Blocks and running timers are mostly stored before
 * open(), so the page's first load finds them; later steps go through clicks, menus, keys or
 * commands, and results are read from both the widgets and the stored rows. Refused writes are
 * staged with SQL triggers that abort them. The menu helper settles the harness after acting,
 * while the typing helper leaves saving to the test's next step.
 */
#include "features/creator/ideas/creator_idea_detail_page_fixture.h"

#include "application/creator/creator_production_stage_commands.h"
#include "features/creator/checklist/creator_checklist_cards.h"
#include "features/creator/workspace/creator_document_workspace.h"
#include "features/creator/ideas/creator_idea_live_views.h"
#include "features/creator/ideas/creator_idea_time_entry_list.h"
#include "editor/controller/editor_document_controller.h"
#include "editor/session/creator_native_document_session.h"
#include "editor/view/creator_editor_viewport.h"
#include "features/shared/document/creator_native_document_editor.h"
#include "features/shared/widgets/fitted_list_view.h"
#include "features/shared/recovery/creator_recovery_history.h"
#include "features/shared/recovery/recovery_entry_list.h"
#include "providers/creator/creator_recovery_port_providers.h"
#include "qstring_printing.h"
#include "ui/widgets/shown_widgets.h"

#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using idea_detail_fixture::IdeaDetailHarness;

// The action's number doubles as its position in the task menu, so the enum and the menu must keep
// the same order.
constexpr int kDeleteAction = int(CreatorChecklistCardAction::deleteTask);

// Chooses an entry of a card row's task menu.
void chooseAction(IdeaDetailHarness &harness, qint64 blockId, int entry)
{
    // The menu belongs to the card's own button, so the cards view has to be open and the card
    // visible.
    auto *menu = harness.find<QToolButton>(u"creator-card-actions-"_s + QString::number(blockId));
    ASSERT_TRUE(menu);
    menu->menu()->actions().at(entry)->trigger();
    harness.settle();
}

// Binds the idea's id, so the statement must hold exactly one placeholder.
qint64 count(IdeaDetailHarness &harness, const QString &sql) { return harness.files.count(sql, {harness.ideaId}); }

// Types `text` at the end of the first column of the page's workspace.
void typeAtEnd(IdeaDetailHarness &harness, const QString &text)
{
    // The page has a workspace in the list view alone, so this helper cannot be used from the
    // cards view.
    ASSERT_TRUE(harness.page->workspace());
    CreatorNativeDocumentEditor *editor = harness.page->workspace()->paneEditor(0);
    ASSERT_TRUE(editor);
    EditorDocumentController &controller = editor->session().document();
    // Key events need a focused surface, and focus takes effect in an active window, so the window
    // is activated before the editor gets focus.
    QApplication::setActiveWindow(harness.window.get());
    editor->surface()->setFocus(Qt::OtherFocusReason);
    // Puts the cursor after the last character; typing at any other position would change a
    // different part of the document.
    controller.setSelection(EditorTextSelection::collapsed(int(controller.value().text.size())));
    QTest::keyClicks(editor->surface(), text);
    QApplication::processEvents();
}

// The item timer runs on a grandchild: deleting the top item says why it cannot and asks
// nothing; an item without a timer below it is deleted with its children after the question.
TEST(CreatorIdeaDetailPage, DeletingAnItemWhoseDescendantRunsTheTimerIsRefused)
{
    IdeaDetailHarness harness;
    const qint64 root = harness.block(u"Çekim"_s, std::nullopt, 1);
    // The middle level is a paragraph and not a to-do, so the search for a running timer has to go
    // down through blocks of another type.
    const qint64 child = harness.block(u"Işık"_s, root, 1, CreatorIdeaBlockType::paragraph);
    const qint64 grandchild = harness.block(u"Softbox kur"_s, child, 1);
    const qint64 other = harness.block(u"Kurgu"_s, std::nullopt, 2);
    harness.block(u"Renk"_s, other, 1);
    // Started two levels below the item to be deleted, so looking at the item or its direct
    // children alone would miss it.
    harness.runTimerOn(grandchild, 30);
    harness.open();
    harness.click(u"creator-view-cards"_s);
    ASSERT_EQ(harness.page->view(), CreatorIdeaDetailPage::View::cards);

    chooseAction(harness, root, kDeleteAction);
    EXPECT_EQ(harness.message(), u"Kronometresi çalışan madde durdurulmadan silinemez."_s);
    EXPECT_FALSE(IdeaDetailHarness::dialog(u"creator-task-delete-dialog"_s));
    // Three blocks under the first item and two under the second: a refused deletion leaves all
    // five.
    EXPECT_EQ(count(harness, u"SELECT COUNT(*) FROM creator_idea_tasks WHERE idea_id = ?"_s), 5);

    chooseAction(harness, other, kDeleteAction);
    QDialog *question = IdeaDetailHarness::dialog(u"creator-task-delete-dialog"_s);
    ASSERT_TRUE(question);
    question->findChild<QAbstractButton *>(u"creator-task-delete-confirm"_s)->click();
    harness.settle();
    // Five blocks less the item and its one child leaves three, which are the refused item and its
    // descendants.
    EXPECT_EQ(count(harness, u"SELECT COUNT(*) FROM creator_idea_tasks WHERE idea_id = ?"_s), 3);
    EXPECT_FALSE(harness.find(u"creator-checklist-card-"_s + QString::number(other)));
    EXPECT_TRUE(harness.find(u"creator-checklist-card-"_s + QString::number(root)));
}

// Completing stops the item timer first (its time becomes an entry) and stores the idea
// completed without its stage; reopening a dated idea makes it planned.
TEST(CreatorIdeaDetailPage, CompletingStopsTheItemTimerAndStoresNoStage)
{
    IdeaDetailHarness harness;
    // A stage of the user's own, kept under the base status "production"; while the idea points at
    // it, the page's label shows its name.
    harness.files.execute(u"INSERT INTO creator_production_stages (sync_id, name, base_status, is_archived, created_at, "
                          "updated_at) VALUES ('st-cut', 'Kurgu', 'production', 0, '2024-01-01T00:00:00.000Z', "
                          "'2024-01-01T00:00:00.000Z')"_s);
    // The date goes through the idea's own database map, so the raw update below writes it in the
    // form the application stores.
    SqlRow dated = harness.storedIdea().copyWith({.plannedDate = localMidnight(QDate(2024, 6, 1))}).toDatabaseMap();
    harness.files.execute(u"UPDATE creator_content_ideas SET production_stage_sync_id = 'st-cut', planned_date = ? "
                          "WHERE id = ?"_s,
                          {dated[u"planned_date"_s], harness.ideaId});
    const qint64 item = harness.block(u"Seslendirme"_s, std::nullopt, 1);
    // The timer runs on an item and not on the idea itself, so completing the idea has to look for
    // timers on its blocks too.
    harness.runTimerOn(item, 95);
    harness.open();
    EXPECT_EQ(harness.find<QLabel>(u"creator-idea-production-label"_s)->text(), u"Kurgu"_s);

    harness.click(u"creator-idea-finish"_s);
    EXPECT_FALSE(harness.container->read(focusTimerProvider).isRunning());
    const std::vector<SqlRow> entries =
        harness.files.query(u"SELECT target_type, target_id, duration_seconds FROM creator_time_entries WHERE idea_id = ?"_s,
                            {harness.ideaId});
    // The 95 seconds must end up as one entry on the item, neither lost nor booked on the idea.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries.front().text(u"target_type"_s), u"task"_s);
    EXPECT_EQ(entries.front().integer(u"target_id"_s), item);
    EXPECT_EQ(entries.front().integer(u"duration_seconds"_s), 95);
    EXPECT_EQ(harness.storedIdea().status(), CreatorContentStatus::completed);
    EXPECT_FALSE(harness.storedIdea().productionStageSyncId());
    // Without a stage the label falls back to the name of the status, and the same button now
    // offers to reopen.
    EXPECT_EQ(harness.find<QLabel>(u"creator-idea-production-label"_s)->text(), u"Tamamlandı"_s);
    EXPECT_EQ(harness.find(u"creator-idea-finish"_s)->toolTip(), u"İçerik fikrini yeniden aç"_s);

    harness.click(u"creator-idea-finish"_s);
    // Reopening gives "planned" because the idea has a date, although it was in production before.
    // The stage dropped on completion does not come back.
    EXPECT_EQ(harness.storedIdea().status(), CreatorContentStatus::planned);
    EXPECT_FALSE(harness.storedIdea().productionStageSyncId());
}

// A timer that cannot be stopped keeps the idea open and says why: the idea is never marked
// done while its time runs on.
TEST(CreatorIdeaDetailPage, AnIdeaWhoseTimerCannotStopStaysOpen)
{
    IdeaDetailHarness harness;
    const qint64 item = harness.block(u"Seslendirme"_s, std::nullopt, 1);
    harness.runTimerOn(item, 40);
    // Stopping the timer stores its time as an entry, so aborting that insert makes the stop fail.
    // The timer is already running by now, so the trigger meets the stop and not the start.
    harness.files.execute(u"CREATE TRIGGER refuse_entries BEFORE INSERT ON creator_time_entries "
                          "BEGIN SELECT RAISE(ABORT, 'disk dolu'); END"_s);
    harness.open();

    harness.click(u"creator-idea-finish"_s);
    EXPECT_TRUE(harness.message().startsWith(u"Kronometre durdurulamadığı için içerik fikri tamamlanmadı"_s))
        << harness.message().toStdString();
    // Both sides are checked, since completing and stopping must fail together: the idea keeps its
    // status and the timer goes on.
    EXPECT_EQ(harness.storedIdea().status(), CreatorContentStatus::production);
    EXPECT_TRUE(harness.container->read(focusTimerProvider).isRunning());
}

// The list shows at most the limit; one entry past it offers the older ones, which grow the
// limit by 50.
TEST(CreatorIdeaDetailPage, TimeEntriesShowTheLimitAndOfferOlderOnes)
{
    struct Case {
        int stored;
        int rows;
        bool older;
    };
    // With 50 entries the limit is just met and nothing older is offered. With 51 one stays hidden
    // and the button appears; a click raises the limit to 100, so all 51 show and the button goes.
    for (const Case c : {Case{50, 50, false}, Case{51, 50, true}}) {
        SCOPED_TRACE(c.stored);
        // A new harness for each case, so the entries of the first do not count in the second.
        IdeaDetailHarness harness;
        harness.addEntries(c.stored);
        harness.open();
        EXPECT_FALSE(harness.find(u"creator-time-entries"_s)) << "closed until the toggle opens it";
        harness.click(u"creator-time-history-toggle"_s);
        auto *list = harness.find<FittedListView>(u"creator-time-entries"_s);
        ASSERT_TRUE(list);
        EXPECT_EQ(list->model()->rowCount(), c.rows);
        EXPECT_EQ(harness.find(u"creator-time-entries-older"_s) != nullptr, c.older);
        EXPECT_FALSE(harness.find(u"creator-time-entries-limit"_s));
        // The row's text starts with a title followed by a separator; these entries are on the
        // idea itself, so it is the idea's title.
        EXPECT_EQ(list->model()->index(0, 0).data().toString().section(u" · "_s, 0, 0), u"Kamera incelemesi"_s);
        if (c.older) {
            harness.click(u"creator-time-entries-older"_s);
            EXPECT_EQ(list->model()->rowCount(), 51);
            EXPECT_FALSE(harness.find(u"creator-time-entries-older"_s));
        }
    }
}

TEST(CreatorIdeaDetailPage, DeletingAnEntryAsksAndRemovesIt)
{
    IdeaDetailHarness harness;
    harness.addEntries(2);
    harness.open();
    harness.click(u"creator-time-history-toggle"_s);
    auto *list = harness.find<FittedListView>(u"creator-time-entries"_s);
    ASSERT_TRUE(list);
    // The button is a part of the list's row and not a widget of its own, so the click is sent to
    // the viewport at the middle of the button's rectangle.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->buttonRect(0, 0).center());
    QDialog *question = IdeaDetailHarness::dialog(u"creator-time-entry-delete-dialog"_s);
    ASSERT_TRUE(question);
    question->findChild<QAbstractButton *>(u"creator-time-entry-delete-confirm"_s)->click();
    harness.settle();
    // One of the two entries goes from the table and from the list, which shows that the open
    // history follows the deletion.
    EXPECT_EQ(count(harness, u"SELECT COUNT(*) FROM creator_time_entries WHERE idea_id = ?"_s), 1);
    EXPECT_EQ(list->model()->rowCount(), 1);
}

TEST(CreatorIdeaTimeEntryTitle, ShowsCurrentTitlesThenTheSnapshot)
{
    const CreatorIdeaTask live({.id = 7, .ideaId = 1, .title = u"Kurgu"_s});
    // Item 7 is the one living item. Entries for item 8 find no match here, which is how a deleted
    // item looks to the function.
    const std::map<qint64, CreatorIdeaTask> tasks{{7, live}};
    struct Case {
        CreatorTimeTarget target;
        qint64 targetId;
        const char *snapshot;
        const char *title;
    };
    // The snapshot counts only when the current title cannot be found, and a blank one gives way
    // to a fixed text. A snapshot with outer spaces is shown with them, so the blank check must
    // not trim the result.
    const Case cases[] = {
        {CreatorTimeTarget::idea, 1, "Eski ad", "Yeni ad"},       // the idea's current title, not a snapshot
        {CreatorTimeTarget::task, 7, "Eski madde", "Kurgu"},     // a live item by its current title
        {CreatorTimeTarget::task, 8, " Silinen ", " Silinen "},  // a deleted item's snapshot, as stored
        {CreatorTimeTarget::task, 8, "  ", "Silinmiş madde"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        const CreatorTimeEntry entry({.targetKind = c.target,
                                      .targetId = c.targetId,
                                      .ideaId = 1,
                                      .targetTitleSnapshot = QString::fromUtf8(c.snapshot)});
        EXPECT_EQ(creatorTimeEntryTitle(entry, u"Yeni ad"_s, tasks), QString::fromUtf8(c.title));
    }
}

// The page's tracked time and the application bar's clock follow the timer on an item of
// the idea, while the idea's own button still offers to start (its target is the item).
TEST(CreatorIdeaDetailPage, TheLiveViewsFollowATimerOnAnItem)
{
    IdeaDetailHarness harness;
    const qint64 item = harness.block(u"Seslendirme"_s, std::nullopt, 1);
    harness.block(u"Kapak"_s, std::nullopt, 2);
    harness.addEntries(1);
    // 360,061 seconds, which is 100 hours, 1 minute and 1 second: enough to show that the clock
    // does not wrap at 24 hours and keeps three digits for the hours.
    harness.runTimerOn(item, 100 * 3600 + 61);
    harness.open();
    EXPECT_EQ(harness.find<QLabel>(u"creator-live-elapsed"_s)->text(), u"100:01:01"_s);
    EXPECT_EQ(harness.find(u"creator-idea-timer-button"_s)->toolTip(), u"Fikir için kronometre başlat"_s);
    // The line adds the stored entry to the running timer: 125 s + 360,061 s = 360,186 s, or 100
    // hours, 3 minutes and 6 seconds. The clock above shows the running part alone.
    EXPECT_EQ(harness.find<QLabel>(u"creator-idea-progress-line"_s)->text(),
              u"0 / 2 madde tamamlandı · 100 sa 3 dk 6 sn"_s);
    EXPECT_TRUE(harness.find(u"creator-idea-overtime"_s)) << "a hundred hours run over";

    // One second more has to move both views, the running clock and the total, without reopening
    // the page.
    harness.clocks.advance(std::chrono::seconds(1));
    harness.tickers.tick();
    harness.settle();
    EXPECT_EQ(harness.find<QLabel>(u"creator-live-elapsed"_s)->text(), u"100:01:02"_s);
    EXPECT_EQ(harness.find<QLabel>(u"creator-idea-progress-line"_s)->text(),
              u"0 / 2 madde tamamlandı · 100 sa 3 dk 7 sn"_s);
}

TEST(CreatorIdeaDetailPage, BothViewsWithARunningTimer)
{
    IdeaDetailHarness harness;
    const qint64 shoot = harness.block(u"Çekim planı"_s, std::nullopt, 1);
    harness.block(u"Mekân izni al"_s, shoot, 1);
    const qint64 lights = harness.block(u"Işıkları hazırla"_s, shoot, 2);
    harness.block(u"Not: yedek pil"_s, std::nullopt, 2, CreatorIdeaBlockType::paragraph);
    const qint64 edit = harness.block(u"Kurgu"_s, std::nullopt, 3);
    harness.block(u"Renk düzeltme"_s, edit, 1);
    harness.addEntries(3);
    // The timer runs on a child item, so both views have to show it below its parent and not at
    // the top level.
    harness.runTimerOn(lights, 754);
    harness.open(QSize(1200, 900));
    ASSERT_TRUE(harness.page->workspace());
    EXPECT_TRUE(harness.page->workspace()->isVisible());
    harness.screenshot(u"creator_idea_detail_list_running"_s);

    // The workspace's column shows the running item: its timer tool stops it, and then offers to start.
    CreatorNativeDocumentEditor *column = harness.page->workspace()->paneEditor(0);
    ASSERT_TRUE(column);
    EditorDocumentController &controller = column->session().document();
    // The item is found by its text, because its position in the document depends on the blocks
    // before it.
    const int lightsAt = controller.value().text.indexOf(u"Işıkları hazırla"_s);
    ASSERT_GE(lightsAt, 0);
    // Two characters into the line, so the cursor is clearly inside this item; the timer tool acts
    // on the item at the cursor.
    controller.setSelection(EditorTextSelection::collapsed(lightsAt + 2));
    harness.settle();
    auto *timerTool = harness.find<QToolButton>(u"creator-task-timer"_s);
    ASSERT_TRUE(timerTool);
    EXPECT_EQ(timerTool->toolTip(), u"Madde kronometresini durdur"_s);
    timerTool->click();
    harness.settle();
    EXPECT_FALSE(harness.container->read(focusTimerProvider).isRunning());
    // The tool is looked up again, since the stop may have replaced the button the earlier pointer
    // refers to.
    EXPECT_EQ(harness.find<QToolButton>(u"creator-task-timer"_s)->toolTip(), u"Madde kronometresini başlat"_s);
    // The click above stopped the timer, and the cards half of the test needs it running again.
    harness.runTimerOn(lights, 754);
    harness.settle();

    harness.click(u"creator-view-cards"_s);
    EXPECT_FALSE(harness.page->workspace()) << "the cards view keeps no workspace";
    harness.click(u"creator-time-history-toggle"_s);
    auto *cards = harness.find<CreatorChecklistCards>(u"creator-checklist-cards"_s);
    ASSERT_TRUE(cards);
    EXPECT_EQ(cards->laneCount(), 2);
    const QString running = QString::number(lights);
    // The card's button offers to stop, so the cards view knows of a timer that was started before
    // it was shown.
    EXPECT_EQ(harness.find(u"creator-card-timer-"_s + running)->toolTip(), u"Kronometreyi durdur"_s);
    EXPECT_TRUE(harness.find(u"creator-card-metadata-"_s + running)->toolTip().startsWith(u"Kayıtlı toplam yalnızca"_s));
    harness.screenshot(u"creator_idea_detail_cards_running"_s);

    // The item's own timer button stops it.
    harness.click(u"creator-card-timer-"_s + running);
    EXPECT_FALSE(harness.container->read(focusTimerProvider).isRunning());
    EXPECT_EQ(harness.find(u"creator-card-timer-"_s + running)->toolTip(), u"Kronometreyi başlat"_s);
}

// Ticking an item in the cards view stores it; moving past either end calls nothing.
TEST(CreatorIdeaDetailPage, CardsTickAndMoveItems)
{
    IdeaDetailHarness harness;
    const qint64 first = harness.block(u"Birinci"_s, std::nullopt, 1);
    const qint64 second = harness.block(u"İkinci"_s, std::nullopt, 2);
    harness.open();
    harness.click(u"creator-view-cards"_s);
    harness.click(u"creator-card-check-"_s + QString::number(first));
    EXPECT_TRUE(harness.storedBlock(first).isCompleted());
    // One of the two items is done. The part after the word for items holds the tracked time and
    // is cut off, as it does not matter here.
    EXPECT_EQ(harness.find<QLabel>(u"creator-idea-progress-line"_s)->text().section(u" madde"_s, 0, 0), u"1 / 2"_s);

    // The first item has nothing above it, so moving up must leave the order as it was, and
    // without a message.
    chooseAction(harness, first, int(CreatorChecklistCardAction::moveUp));
    EXPECT_LT(harness.storedBlock(first).sortOrder(), harness.storedBlock(second).sortOrder());
    // A move down does have a neighbour to pass, so the stored order of the two items turns round.
    chooseAction(harness, first, int(CreatorChecklistCardAction::moveDown));
    EXPECT_GT(harness.storedBlock(first).sortOrder(), harness.storedBlock(second).sortOrder());
    EXPECT_TRUE(harness.messages.isEmpty()) << harness.message().toStdString();
}

// "Alt görev ekle" files the new to-do after the item's last child (1 without children), with
// the item's priority preset; "Düzenle" stores the edited title.
TEST(CreatorIdeaDetailPage, TheTaskMenuAddsAfterTheLastChildAndEdits)
{
    IdeaDetailHarness harness;
    const qint64 parent = harness.block(u"Çekim"_s, std::nullopt, 1);
    // The highest order, 2.5, belongs to neither the first nor the last child stored. A new order
    // taken from the newest child would give 3 instead of 3.5.
    for (const double order : {1.0, 2.5, 2.0})
        harness.block(u"Alt "_s + QString::number(order), parent, order);
    const qint64 lonely = harness.block(u"Kurgu"_s, std::nullopt, 2);
    harness.open();
    harness.click(u"creator-view-cards"_s);

    const auto addUnder = [&harness](qint64 blockId, const QString &title) {
        // The editor is opened from the card's own menu, so the new item's parent comes from the
        // card and is not chosen in the dialog.
        chooseAction(harness, blockId, int(CreatorChecklistCardAction::addSubtask));
        QDialog *editor = IdeaDetailHarness::dialog(u"creator-idea-task-editor"_s);
        ASSERT_TRUE(editor);
        editor->findChild<QLineEdit *>(u"creator-idea-task-title"_s)->setText(title);
        editor->findChild<QAbstractButton *>(u"creator-idea-task-editor-save"_s)->click();
        harness.settle();
    };
    addUnder(parent, u"Yeni"_s);
    addUnder(lonely, u"İlk"_s);
    const auto orderOf = [&harness](const QString &title) {
        return harness.files.value(u"SELECT sort_order FROM creator_idea_tasks WHERE title = ?"_s, {title}).toReal();
    };
    // The last child has 2.5, so the new one gets 2.5 + 1 = 3.5; an item without children starts
    // at 1.
    EXPECT_DOUBLE_EQ(orderOf(u"Yeni"_s), 3.5);
    EXPECT_DOUBLE_EQ(orderOf(u"İlk"_s), 1);
    // The query returns a parent id and not a count; it is read through count() because it is a
    // single whole number.
    EXPECT_EQ(harness.files.count(u"SELECT parent_id FROM creator_idea_tasks WHERE title = 'Yeni'"_s), parent);

    chooseAction(harness, lonely, int(CreatorChecklistCardAction::edit));
    QDialog *editor = IdeaDetailHarness::dialog(u"creator-idea-task-editor"_s);
    ASSERT_TRUE(editor);
    // The dialog has to open with the stored title, which tells the edit entry apart from the one
    // that adds an empty subtask.
    EXPECT_EQ(editor->findChild<QLineEdit *>(u"creator-idea-task-title"_s)->text(), u"Kurgu"_s);
    editor->findChild<QLineEdit *>(u"creator-idea-task-title"_s)->setText(u"Kurgu ve renk"_s);
    editor->findChild<QAbstractButton *>(u"creator-idea-task-editor-save"_s)->click();
    harness.settle();
    EXPECT_EQ(harness.storedBlock(lonely).title(), u"Kurgu ve renk"_s);
    // The card is checked beside the table, so the new title has to reach the view without a
    // reload by hand.
    EXPECT_EQ(harness.find<QLabel>(u"creator-card-title-"_s + QString::number(lonely))->text(), u"Kurgu ve renk"_s);
}

// Leaving the list view first stores the document; while it cannot be stored the view stays
// and says why, and the typed text waits in the editor.
TEST(CreatorIdeaDetailPage, AViewSwitchWaitsUntilTheDocumentIsStored)
{
    IdeaDetailHarness harness;
    const qint64 intro = harness.block(u"Giriş"_s, std::nullopt, 1, CreatorIdeaBlockType::paragraph);
    harness.open();
    typeAtEnd(harness, u" metni"_s);
    // A save may insert, update or delete blocks, so all three are refused. arg() fills both
    // places of the marker, which gives the triggers separate names and allows them to be dropped
    // one by one.
    for (const char *change : {"INSERT", "UPDATE", "DELETE"})
        harness.files.execute(u"CREATE TRIGGER refuse_%1 BEFORE %1 ON creator_idea_tasks BEGIN SELECT RAISE(ABORT, 'disk dolu'); END"_s
                                  .arg(QLatin1String(change)));

    harness.click(u"creator-view-cards"_s);
    EXPECT_EQ(harness.page->view(), CreatorIdeaDetailPage::View::list);
    EXPECT_EQ(harness.message(), u"Önce kaydı tamamlayın. Yazdıklarınız editörde korunuyor."_s);
    // The click on the cards button must not leave it checked while the list is still showing.
    EXPECT_TRUE(harness.find<QAbstractButton>(u"creator-view-list"_s)->isChecked());

    // With the triggers gone the same click succeeds. No text is typed again, so what is stored
    // below must have waited in the editor.
    for (const char *change : {"INSERT", "UPDATE", "DELETE"})
        harness.files.execute(u"DROP TRIGGER refuse_%1"_s.arg(QLatin1String(change)));
    harness.click(u"creator-view-cards"_s);
    EXPECT_EQ(harness.page->view(), CreatorIdeaDetailPage::View::cards);
    EXPECT_EQ(harness.storedBlock(intro).title(), u"Giriş metni"_s);
}

// The workspace's writing view hides the progress header and the time entries; the cards view
// turns it off again.
TEST(CreatorIdeaDetailPage, TheWritingViewHidesTheHeaderAndTheTimeEntries)
{
    IdeaDetailHarness harness;
    harness.block(u"Giriş"_s, std::nullopt, 1);
    harness.open();
    // The three parts have to be there first; otherwise their absence later would prove nothing
    // about the writing view.
    ASSERT_TRUE(harness.page->workspace());
    ASSERT_TRUE(harness.find(u"creator-fixed-progress-header"_s));
    ASSERT_TRUE(harness.find(u"creator-time-history-toggle"_s));
    harness.page->workspace()->toggleWritingMode();
    harness.settle();
    EXPECT_FALSE(harness.find(u"creator-fixed-progress-header"_s));
    EXPECT_FALSE(harness.find(u"creator-time-history-toggle"_s));
    // The writing view belongs to the workspace, and the cards view has none, so the parts it hid
    // have to come back here.
    harness.click(u"creator-view-cards"_s);
    EXPECT_TRUE(harness.find(u"creator-fixed-progress-header"_s)) << "the cards view leaves the writing view";
    EXPECT_TRUE(harness.find(u"creator-time-history-toggle"_s));
}

// A restore's rebind around `change`, as the window's transition coordinator runs it; it must
// complete, not be refused by an editor on the page.
void rebindDatabase(IdeaDetailHarness &harness, std::function<void()> change)
{
    // Counts up when the change has run, so the binding that is read afterwards carries a newer
    // number than the one before.
    qint64 generation = 0;
    const auto transition = harness.coordinator->run<int>(
        [&generation, change](EditorTransitionCommitContext context) {
            // Marks the point from which the database may have changed, so it comes before the
            // change itself.
            context.markMutationDispatched();
            change();
            ++generation;
            return UiFuture<int>::ready(1);
        },
        [&generation] {
            return UiFuture<EditorTransitionBinding>::ready(EditorTransitionBinding(u"d"_s, {}, {}, generation));
        },
        [](const EditorTransitionBinding &) { return UiFuture<void>::ready(); },
        [] { return UiFuture<EditorTransitionRecoveryDecision>::ready({}); });
    // run() returns before the transition is over, so events are processed until it is done. The
    // settle at the end then lets the page load from the changed database.
    ASSERT_TRUE(testing::waitUntil([&] { return transition.isDone(); }));
    // Compared as whole numbers, so a failure prints the status; any result but completed means
    // that something on the page held the restore up.
    EXPECT_EQ(int(transition.get().status), int(EditorTransitionStatus::completed));
    harness.settle();
}

// With the column workspace on screen (the list view), a restore is not refused: the open
// columns are checkpointed and the page shows the restored idea.
TEST(CreatorIdeaDetailPage, ARestoreWithTheWorkspaceOpenCompletes)
{
    IdeaDetailHarness harness;
    harness.block(u"Giriş"_s, std::nullopt, 1);
    harness.open();
    // The workspace must be visible here, because open columns are what could refuse the
    // transition.
    ASSERT_TRUE(harness.page->workspace() && harness.page->workspace()->isVisible());
    rebindDatabase(harness, [&harness] {
        harness.files.execute(u"UPDATE creator_content_ideas SET title = 'Geri yüklenen' WHERE id = ?"_s, {harness.ideaId});
    });
    // The epoch moves to 1 with the first completed rebind, which tells a real transition from a
    // change the page picked up by chance.
    EXPECT_EQ(harness.coordinator->rebindEpoch(), 1);
    EXPECT_EQ(harness.find<QLabel>(u"creator-idea-title"_s)->text(), u"Geri yüklenen"_s);
}

// A version restored from the workspace's history brings its title back to the page's header
// at once; a separate copy leaves the page's idea as it was.
TEST(CreatorIdeaDetailPage, TheHistorysRestoreReachesTheHeaderAndACopyLeavesIt)
{
    IdeaDetailHarness harness;
    harness.block(u"Giriş"_s, std::nullopt, 1, CreatorIdeaBlockType::paragraph);
    harness.open();
    // Kept from before the rename: its sync id and id later show that the page still holds the
    // same idea.
    const CreatorContentIdea opened = harness.storedIdea();
    const auto renamed = harness.container->read(creatorProductionStageCommandsProvider)
                             ->saveIdeaMetadata(opened.copyWith({.title = u"Yeni başlık"_s}), opened);
    ASSERT_TRUE(renamed.isSuccess());
    harness.settle();
    ASSERT_EQ(harness.find<QLabel>(u"creator-idea-title"_s)->text(), u"Yeni başlık"_s);
    // The typed text and the flush give the history a later version beside the one from the
    // opening, hence at least two entries.
    typeAtEnd(harness, u" metni"_s);
    ASSERT_TRUE(harness.page->workspace()->flush());
    // The newest version comes first, so back() is the one from the opening and front() the
    // latest. Read from the port, the entries supply the ids by which the dialog's rows are found.
    const QList<CreatorRecoveryItem> entries =
        creatorRecoveryHistory(*harness.container->read(creatorRecoveryPortProvider), harness.ideaId);
    ASSERT_GE(entries.size(), 2);

    const auto chooseInHistory = [&harness](const CreatorRecoveryItem &entry, const QString &action) {
        harness.click(u"creator-document-recovery-open"_s);
        QDialog *history = harness.dialog(u"creator-document-recovery-dialog"_s);
        ASSERT_TRUE(history);
        auto *list = history->findChild<QListView *>(u"creator-document-recovery-list"_s);
        ASSERT_TRUE(list);
        testing::clickListRow(*list, u"creator-document-recovery-item-"_s + entry.id, RecoveryEntryList::kKeyRole);
        history->findChild<QPushButton *>(action)->click();
        // Lets the confirmation appear before it is looked for. It is treated as optional, so the
        // same helper serves both restoring and copying.
        QApplication::processEvents();
        if (QDialog *confirmation = harness.dialog(u"creator-document-recovery-confirmation"_s))
            confirmation->findChild<QPushButton *>(u"creator-document-recovery-confirm"_s)->click();
        harness.settle();
    };

    // The opening checkpoint still carries the first title.
    chooseInHistory(entries.back(), u"creator-document-recovery-restore"_s);
    ASSERT_EQ(harness.message(), u"Sürüm geri yüklendi. Önceki metinler Kurtarma ve geçmiş bölümünde korundu."_s);
    EXPECT_EQ(harness.storedIdea().title(), u"Kamera incelemesi"_s);
    EXPECT_EQ(harness.find<QLabel>(u"creator-idea-title"_s)->text(), u"Kamera incelemesi"_s);
    EXPECT_EQ(harness.page->idea().title(), u"Kamera incelemesi"_s);
    // The same sync id shows that the restore went into the existing idea instead of putting
    // another in its place.
    EXPECT_EQ(harness.page->idea().syncId(), opened.syncId());

    const qint64 ideasBefore = harness.files.count(u"SELECT COUNT(*) FROM creator_content_ideas"_s);
    // The latest version goes into a separate idea, so the number of ideas grows by one while the
    // page keeps the idea, and the title, it had.
    chooseInHistory(entries.front(), u"creator-document-recovery-copy"_s);
    EXPECT_EQ(harness.files.count(u"SELECT COUNT(*) FROM creator_content_ideas"_s), ideasBefore + 1);
    EXPECT_TRUE(harness.message().endsWith(u"” İçerik Üretimi listesine eklendi. Kaynak belge değişmedi."_s));
    EXPECT_EQ(harness.page->idea().id(), opened.id());
    EXPECT_EQ(harness.find<QLabel>(u"creator-idea-title"_s)->text(), u"Kamera incelemesi"_s);
}

// A restore that leaves the idea in place shows it as the new file holds it; one after which
// the idea is gone shows the unavailable panel and locks edit and finish. (The cards view: an
// open column workspace takes part in the transition itself.)
TEST(CreatorIdeaDetailPage, ARebindReloadsTheIdeaOrSaysItIsGone)
{
    IdeaDetailHarness harness;
    const qint64 item = harness.block(u"Giriş"_s, std::nullopt, 1);
    harness.open();
    harness.click(u"creator-view-cards"_s);

    const auto rebind = [&harness](std::function<void()> change) { rebindDatabase(harness, std::move(change)); };

    // Both the idea and one of its blocks change, so the header and the cards each have to load
    // again.
    rebind([&harness, item] {
        harness.files.execute(u"UPDATE creator_content_ideas SET title = 'Geri yüklenen' WHERE id = ?"_s, {harness.ideaId});
        harness.files.execute(u"UPDATE creator_idea_tasks SET title = 'Eski giriş' WHERE id = ?"_s, {item});
    });
    EXPECT_EQ(harness.coordinator->rebindEpoch(), 1);
    EXPECT_EQ(harness.find<QLabel>(u"creator-idea-title"_s)->text(), u"Geri yüklenen"_s);
    EXPECT_EQ(harness.find<QLabel>(u"creator-card-title-"_s + QString::number(item))->text(), u"Eski giriş"_s);
    EXPECT_FALSE(harness.find(u"creator-idea-unavailable"_s));
    // Finish must be usable again after the rebind, as a page that stayed locked would look the
    // same as one whose idea is gone.
    EXPECT_TRUE(harness.find<QAbstractButton>(u"creator-idea-finish"_s)->isEnabled());

    rebind([&harness] {
        // The blocks go before the idea they belong to, so at no step does a block refer to an
        // idea that does not exist.
        harness.files.execute(u"DELETE FROM creator_idea_tasks WHERE idea_id = ?"_s, {harness.ideaId});
        harness.files.execute(u"DELETE FROM creator_content_ideas WHERE id = ?"_s, {harness.ideaId});
    });
    QLabel *gone = harness.find<QLabel>(u"creator-idea-unavailable-text"_s);
    ASSERT_TRUE(gone);
    // The text promises that the old content is not created again, so the page must not write its
    // own copy of the idea back into the new database.
    EXPECT_EQ(gone->text(), u"Bu içerik fikri geçerli kurulumda bulunamadı. Eski içerik yeniden oluşturulmayacak."_s);
    EXPECT_FALSE(harness.find<QAbstractButton>(u"creator-idea-edit"_s)->isEnabled());
    EXPECT_FALSE(harness.find<QAbstractButton>(u"creator-idea-finish"_s)->isEnabled());
    EXPECT_FALSE(harness.find(u"creator-time-history-toggle"_s));
    EXPECT_FALSE(harness.page->workspace());
    // A way to try again stays on offer, while the controls that would act on the lost idea are
    // locked or hidden.
    EXPECT_TRUE(harness.find(u"creator-idea-retry"_s));
}

} // namespace
} // namespace orvel
