/*
 * Presses the buttons of the content creation page's tiles, rows and dialogs and checks the
 * outcome in the database tables themselves. The shared harness creates records, starts the page
 * and clicks, while raw SQL prepares the remaining states. A direct write to an idea while the
 * page is open is followed by an invalidation of the page's read model. Tiles are addressed by
 * group name and row position, so the data has to settle before a click that depends on an earlier
 * change.
 */
#include "features/creator/creation/content_creation_page_fixture.h"

#include "providers/creator/creator_read_model_providers.h"
#include "features/creator/ideas/creator_idea_tile_list.h"

#include <QCheckBox>
#include <QMenu>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace orvel::content_creation_fixture {
namespace {

// The row clicks take the button as a plain int, so the enum values are converted once here.
constexpr int kTimer = int(CreatorIdeaTileButton::timer);
constexpr int kCritical = int(CreatorIdeaTileButton::critical);
constexpr int kFinish = int(CreatorIdeaTileButton::finish);

// Inserted straight into the table, unarchived and with fixed timestamps, so that a test can
// choose the sync id and refer to the stage by it.
void addStage(ContentCreationHarness &harness, const QString &syncId, const QString &name, const QString &baseStatus)
{
    harness.files.execute(u"INSERT INTO creator_production_stages (sync_id, name, base_status, is_archived, created_at, "
                          "updated_at) VALUES (?, ?, ?, 0, '2024-01-01T00:00:00.000Z', '2024-01-01T00:00:00.000Z')"_s,
                          {syncId, name, baseStatus});
}

// The row must exist, as the first result is taken without a check. That holds even after a
// deletion through the page, which only sets a flag.
SqlRow stored(ContentCreationHarness &harness, qint64 id)
{
    return harness.files.query(u"SELECT * FROM creator_content_ideas WHERE id = ?"_s, {id}).front();
}

// Finishing stores the completed state and drops the stage; reopening makes a dated idea
// planned and an undated one an idea again, the stage still cleared.
TEST(ContentCreationActions, FinishingAndReopeningSetTheStatusAndClearTheStage)
{
    ContentCreationHarness harness;
    addStage(harness, u"st-cut"_s, u"Kurgu"_s, u"production"_s);
    addStage(harness, u"st-live"_s, u"Yayın sonrası"_s, u"completed"_s);
    const qint64 dated = harness.idea(u"Tarihli"_s, CreatorContentStatus::production, Instant::local(2026, 3, 5));
    // The stage is attached before the page starts, so the first load already shows it on the
    // tile.
    harness.files.execute(u"UPDATE creator_content_ideas SET production_stage_sync_id = 'st-cut' WHERE id = ?"_s, {dated});
    harness.start();
    // The tile shows the date as 05.03.2026 and the stage by its name "Kurgu", not by its sync id.
    ASSERT_EQ(harness.rows(u"creator-idea-group-regular-none-tiles"_s),
              (QStringList{u"Tarihli · 05.03.2026 · Kurgu · 0 platform · 0 kayıt · 0dk"_s}));
    harness.clickRow(u"creator-idea-group-regular-none-tiles"_s, 0, kFinish);
    SqlRow row = stored(harness, dated);
    EXPECT_EQ(row.integer(u"is_completed"_s), 1);
    EXPECT_FALSE(row.optionalText(u"production_stage_sync_id"_s));
    harness.settleData();
    EXPECT_TRUE(testing::waitUntil([&] { return harness.rows(u"creator-finished-ideas-tiles"_s).size() == 1; }));

    // Finishing has already emptied the stage, so one is put back; otherwise the check after
    // reopening would pass without anything being cleared. The write goes past the commands, so
    // the page has to be told to load again.
    harness.files.execute(u"UPDATE creator_content_ideas SET production_stage_sync_id = 'st-live' WHERE id = ?"_s, {dated});
    harness.container.invalidate(creatorWorkspacePageProvider);
    harness.settleData();
    // On a finished tile the same button reopens the idea. It still has its date, so it becomes
    // planned and does not return to production, where it began.
    harness.clickRow(u"creator-finished-ideas-tiles"_s, 0, kFinish);
    row = stored(harness, dated);
    EXPECT_EQ(row.text(u"status"_s), u"planned"_s);
    EXPECT_EQ(row.integer(u"is_completed"_s), 0);
    EXPECT_FALSE(row.optionalText(u"production_stage_sync_id"_s));

    // No condition is needed, as this database holds a single idea. Its date is removed too, so
    // that the next reopening takes the undated path.
    harness.files.execute(u"UPDATE creator_content_ideas SET planned_date = NULL, status = 'published', is_completed = 1"_s);
    harness.container.invalidate(creatorWorkspacePageProvider);
    harness.settleData();
    // The idea has to be back in the finished list before its row 0 can be clicked.
    EXPECT_TRUE(testing::waitUntil([&] { return harness.rows(u"creator-finished-ideas-tiles"_s).size() == 1; }));
    harness.clickRow(u"creator-finished-ideas-tiles"_s, 0, kFinish);
    EXPECT_EQ(stored(harness, dated).text(u"status"_s), u"idea"_s);
}

// Finishing the idea the timer runs on stops the timer first (the store refuses to change an
// idea the timer runs on); finishing another leaves the timer running. The critical button
// flips the stored flag.
TEST(ContentCreationActions, FinishingTheTimedIdeaStopsTheTimerFirst)
{
    ContentCreationHarness harness;
    // "Kurgu" is stored first, yet row 0 of the regular group is "Çekim", as the check of the
    // critical flag shows. Once that one has moved to the critical group, row 0 of the regular
    // group is "Kurgu".
    const qint64 other = harness.idea(u"Kurgu"_s);
    const qint64 id = harness.idea(u"Çekim"_s);
    harness.start();
    const QString regular = u"creator-idea-group-regular-none-tiles"_s;
    const QString critical = u"creator-idea-group-critical-none-tiles"_s;
    harness.clickRow(regular, 0, kCritical);
    EXPECT_EQ(stored(harness, id).integer(u"is_critical"_s), 1);
    harness.settleData();
    ASSERT_TRUE(testing::waitUntil([&] { return harness.rows(critical).size() == 1; }));
    harness.clickRow(critical, 0, kTimer);
    EXPECT_TRUE(testing::waitUntil([&] {
        return harness.files.count(u"SELECT COUNT(*) FROM active_timer WHERE target_type = 'creator_idea'"_s) == 1;
    }));
    harness.settleData();
    harness.clickRow(regular, 0, kFinish);
    EXPECT_EQ(stored(harness, other).integer(u"is_completed"_s), 1);
    EXPECT_EQ(harness.files.count(u"SELECT COUNT(*) FROM active_timer"_s), 1) << "another idea's timer keeps running";
    harness.settleData();
    // The hint stands in for the regular tiles when only critical ideas are left, so it shows that
    // the page has taken in the first finish.
    EXPECT_TRUE(testing::waitUntil(
        [&] { return harness.text(u"creator-only-critical"_s) == u"Kritik fikirler yukarıdaki bölümde gösteriliyor."_s; }));
    harness.clickRow(critical, 0, kFinish);
    EXPECT_EQ(harness.files.count(u"SELECT COUNT(*) FROM active_timer"_s), 0) << "the timer stopped";
    EXPECT_EQ(stored(harness, id).integer(u"is_completed"_s), 1);
}

// Deleting asks first; "Vazgeç" keeps the idea, "Sil" archives it. The store refuses to delete
// an idea the timer runs on, and the refusal reaches the snack bar.
TEST(ContentCreationActions, DeletingAsksAndReportsTheStoresRefusal)
{
    ContentCreationHarness harness;
    const qint64 id = harness.idea(u"Silinecek"_s);
    harness.start();
    // Goes the whole way from the tile's menu to the question each time, as every answer closes
    // the question. Both returns need the same type, hence the cast of the null pointer.
    const auto openDelete = [&] {
        harness.clickRow(u"creator-idea-group-regular-none-tiles"_s, 0, int(CreatorIdeaTileButton::menu));
        QMenu *menu = nullptr;
        EXPECT_TRUE(testing::waitUntil([&] { return (menu = harness.window->findChild<QMenu *>(u"creator-idea-menu"_s)); }));
        if (!menu)
            return static_cast<QDialog *>(nullptr);
        // Deletion is found by its position, the second entry of the menu, so a new entry above it
        // would make this trigger something else.
        menu->actions().at(1)->trigger();
        return ContentCreationHarness::waitForDialog(u"creator-confirm-dialog"_s);
    };
    QDialog *question = openDelete();
    ASSERT_TRUE(question);
    EXPECT_EQ(question->findChild<QLabel *>(u"creator-confirm-text"_s)->text(),
              u"“Silinecek” listeden kaldırılacak. Bağlı maddeler gizlenecek; geçmiş kronometre kayıtları korunacak."_s);
    ContentCreationHarness::clickIn(question, u"creator-confirm-cancel"_s);
    EXPECT_EQ(stored(harness, id).integer(u"is_deleted"_s), 0);

    // The timer is started in the database and not through the page. The question still opens, and
    // the refusal comes only after it is confirmed.
    harness.files.startTimerOn(u"creator_idea"_s, id);
    ContentCreationHarness::clickIn(openDelete(), u"creator-confirm-confirm"_s);
    EXPECT_EQ(stored(harness, id).integer(u"is_deleted"_s), 0);
    EXPECT_EQ(harness.message(), u"Çalışan kronometre durdurulmadan bu kayıt değiştirilemez. Önce kronometreyi durdurun."_s);

    // With the timer gone the same steps go through, so the timer alone was the reason for the
    // refusal.
    harness.files.execute(u"DELETE FROM active_timer"_s);
    ContentCreationHarness::clickIn(openDelete(), u"creator-confirm-confirm"_s);
    EXPECT_EQ(stored(harness, id).integer(u"is_deleted"_s), 1);
}

// A platform is named in the name dialog, trimmed, with priority 3; a blank name cannot be
// confirmed.
TEST(ContentCreationActions, AddsAPlatformThroughTheNameDialog)
{
    ContentCreationHarness harness;
    harness.start();
    harness.click(u"creator-platforms-empty-action"_s);
    QDialog *dialog = ContentCreationHarness::waitForDialog(u"creator-name-editor"_s);
    ASSERT_TRUE(dialog);
    auto *field = dialog->findChild<QLineEdit *>(u"creator-name-editor-field"_s);
    // Blanks are typed as keys and the save is clicked all the same; the dialog staying open is
    // the proof that it did nothing.
    QTest::keyClicks(field, u"   "_s);
    ContentCreationHarness::clickIn(dialog, u"creator-name-editor-save"_s);
    EXPECT_TRUE(dialog->isVisible()) << "blanks cannot be saved";
    field->setText(u"  YouTube "_s);
    ContentCreationHarness::clickIn(dialog, u"creator-name-editor-save"_s);
    const std::vector<SqlRow> platforms = harness.files.query(u"SELECT name, priority FROM creator_platforms"_s);
    // A single row in the table also shows that the blank attempt stored nothing.
    ASSERT_EQ(platforms.size(), 1u);
    EXPECT_EQ(platforms[0].text(u"name"_s), u"YouTube"_s);
    EXPECT_EQ(platforms[0].integer(u"priority"_s), 3);
    harness.settleData();
    EXPECT_TRUE(testing::waitUntil([&] { return harness.find(u"creator-platform-row-0"_s) != nullptr; }));
}

// The record's link dialog starts from its linked ideas; its choice replaces the links, and an
// empty choice removes them all. A cancelled dialog changes nothing.
TEST(ContentCreationActions, LinkingIdeasToARecordReplacesItsLinks)
{
    ContentCreationHarness harness;
    const qint64 camera = harness.device(u"Kamera"_s);
    const qint64 first = harness.idea(u"Birinci"_s);
    const qint64 second = harness.idea(u"İkinci"_s);
    // One link is stored before the page starts, so the dialog has a checked box to begin with.
    ASSERT_TRUE(harness.commands()->replaceDeviceIdeaLinks(camera, {first}).isSuccess());
    harness.start();
    const QString link = u"creator-device-"_s + QString::number(camera) + u"-link"_s;
    // Counts the stored links of this one record, whatever the page shows.
    const auto links = [&] {
        return harness.files.count(u"SELECT COUNT(*) FROM creator_device_ideas WHERE device_id = ?"_s, {camera});
    };
    harness.click(link);
    QDialog *dialog = ContentCreationHarness::waitForDialog(u"creator-multi-select-dialog"_s);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), u"Kamera içerik fikirleri"_s);
    EXPECT_TRUE(dialog->findChild<QCheckBox *>(u"creator-multi-select-"_s + QString::number(first))->isChecked());
    // A box is changed before cancelling, so there is a choice to be thrown away; the count
    // staying at 1 proves that it was.
    dialog->findChild<QCheckBox *>(u"creator-multi-select-"_s + QString::number(second))->setChecked(true);
    ContentCreationHarness::clickIn(dialog, u"creator-multi-select-cancel"_s);
    EXPECT_EQ(links(), 1);

    harness.click(link);
    dialog = ContentCreationHarness::waitForDialog(u"creator-multi-select-dialog"_s);
    // Only the second box is set here. The first is still checked from the stored link, so the
    // saved choice is both ideas and the count goes from 1 to 2.
    dialog->findChild<QCheckBox *>(u"creator-multi-select-"_s + QString::number(second))->setChecked(true);
    ContentCreationHarness::clickIn(dialog, u"creator-multi-select-save"_s);
    EXPECT_EQ(links(), 2);
    // Lets the page take in the new links before the dialog is opened again.
    harness.settleData();

    harness.click(link);
    dialog = ContentCreationHarness::waitForDialog(u"creator-multi-select-dialog"_s);
    for (QCheckBox *box : dialog->findChildren<QCheckBox *>())
        box->setChecked(false);
    ContentCreationHarness::clickIn(dialog, u"creator-multi-select-save"_s);
    EXPECT_EQ(links(), 0);
}

// A tap on a tile opens the idea through the page's route.
TEST(ContentCreationActions, ATileOpensItsIdeaThroughTheRoute)
{
    ContentCreationHarness harness;
    const qint64 id = harness.idea(u"Açılacak"_s);
    harness.start();
    // Without a button argument the click is meant for the tile itself.
    harness.clickRow(u"creator-idea-group-regular-none-tiles"_s, 0);
    // The harness notes the ids that reach its route, so the list must hold this id once and no
    // other.
    EXPECT_EQ(harness.openedIdeas, std::vector<qint64>{id});
}

} // namespace
} // namespace orvel::content_creation_fixture
