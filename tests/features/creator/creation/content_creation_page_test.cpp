/*
 * Checks what the content creation page shows and stores, from empty cards and quick add to
 * paging, highlighting, grouping, width classes, search and the running timer. Each test owns a
 * harness and therefore a database of its own. Data is mostly seeded before start(), so the first
 * load already contains it; after a click, a resize or a timer step the test settles the page
 * before reading it. Tiles are compared as the text their model gives, with the parts joined by "
 * · ".
 */
#include "features/creator/creation/content_creation_page_fixture.h"

#include "features/creator/creation/creator_archive_section.h"
#include "features/creator/ideas/creator_idea_tile_list.h"
#include "services/focus_timer/focus_timer_commands.h"
#include "features/shared/widgets/summary_strip/summary_strip.h"
#include "features/shared/widgets/summary_strip/summary_strip_cell.h"

#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

using namespace Qt::StringLiterals;

namespace orvel::content_creation_fixture {
namespace {

// Gives each cell as label=value in strip order, such as "Platform=0". The strip is dereferenced
// unchecked, so it has to be on screen.
QStringList summaryLabels(const ContentCreationHarness &harness)
{
    QStringList labels;
    for (const SummaryStripCell *cell : harness.find<SummaryStrip>(u"creator-summary"_s)->cells())
        labels << cell->labelText()->text() + u'=' + cell->valueText()->text();
    return labels;
}

// An empty workspace shows each section's empty card, the record card's button disabled, and
// no critical, finished or paging rows.
TEST(ContentCreationPage, AnEmptyWorkspaceShowsTheEmptyCards)
{
    ContentCreationHarness harness;
    harness.start();
    EXPECT_EQ(harness.text(u"creator-platforms-empty-title"_s), u"Henüz platform eklenmedi"_s);
    EXPECT_EQ(harness.text(u"creator-devices-empty-title"_s), u"Bağlanabilir kayıt yok"_s);
    auto *inventory = harness.find<QPushButton>(u"creator-devices-empty-action"_s);
    ASSERT_TRUE(inventory);
    EXPECT_EQ(inventory->text(), u"Envantere git"_s);
    EXPECT_FALSE(inventory->isEnabled());
    EXPECT_EQ(harness.text(u"creator-ideas-empty-title"_s), u"Henüz içerik fikri yok"_s);
    EXPECT_TRUE(harness.find<QPushButton>(u"creator-ideas-empty-action"_s)->isEnabled());
    // The quick entry and the archive card do not depend on there being ideas, so they are
    // expected beside the empty cards.
    EXPECT_TRUE(harness.find(u"creator-inline-idea"_s));
    EXPECT_TRUE(harness.find(u"creator-archive-section"_s));
    for (const char16_t *absent : {u"creator-critical-heading", u"creator-finished-heading", u"creator-load-more"})
        EXPECT_FALSE(harness.find(QString::fromUtf16(absent))) << QString::fromUtf16(absent).toStdString();
    // The default window is 1200 px wide, so these are the long labels; the compact page uses
    // shorter ones.
    EXPECT_EQ(summaryLabels(harness),
              (QStringList{u"Platform=0"_s, u"İçerik fikri=0"_s, u"Bağlanabilir kayıt=0"_s}));
}

// The entry trims what it stores and adds nothing for blanks, which stay in the field.
TEST(ContentCreationPage, QuickAddStoresTheTrimmedTitleAsAnIdea)
{
    ContentCreationHarness harness;
    harness.start();
    auto *field = harness.find<QLineEdit>(u"creator-inline-idea"_s);
    ASSERT_TRUE(field);
    QTest::keyClicks(field, u"   "_s);
    QTest::keyClick(field, Qt::Key_Return);
    // Asks the database itself, since an unchanged page would not prove that nothing was stored.
    EXPECT_EQ(harness.files.count(u"SELECT COUNT(*) FROM creator_content_ideas"_s), 0);
    EXPECT_EQ(field->text(), u"   "_s);
    // The blanks were left in the field, so they are removed before the next text is typed.
    field->clear();
    QTest::keyClicks(field, u"  Video  "_s);
    QTest::keyClick(field, Qt::Key_Return);
    // Read straight after the key press with no settling, so the entry must have stored the idea
    // by the time the key event returns.
    const std::vector<SqlRow> stored = harness.files.query(u"SELECT title, status, is_critical FROM creator_content_ideas"_s);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].text(u"title"_s), u"Video"_s);
    EXPECT_EQ(stored[0].text(u"status"_s), u"idea"_s);
    EXPECT_EQ(stored[0].integer(u"is_critical"_s), 0);
    EXPECT_TRUE(field->text().isEmpty());
    harness.settleData();
    // Just the number of rows matters here; the role changes what each row gives, not how many
    // there are.
    EXPECT_EQ(harness.rows(u"creator-idea-group-regular-none-tiles"_s, Qt::UserRole + 1).size(), 1);
}

// The page asks for 200 ideas; the 201st waits behind "Sonraki 200 fikri yükle".
TEST(ContentCreationPage, PagesIdeasByTwoHundred)
{
    ContentCreationHarness harness;
    // Creation times one second apart make the order certain: "Fikir 200" is the newest and comes
    // first, and "Fikir 0" is the oldest, the one left over after 200.
    for (int index = 0; index < 201; ++index)
        harness.idea(u"Fikir "_s + QString::number(index), CreatorContentStatus::idea, std::nullopt, false,
                     Instant::local(2026, 1, 1).addSeconds(index));
    harness.start();
    EXPECT_EQ(harness.rows(u"creator-idea-group-regular-none-tiles"_s).size(), 200);
    EXPECT_EQ(harness.rows(u"creator-idea-group-regular-none-tiles"_s).front(), u"Fikir 200 · Fikir · 0 platform · 0 kayıt · 0dk"_s)
        << "newest first";
    ASSERT_TRUE(harness.find(u"creator-load-more"_s));
    EXPECT_EQ(harness.find<QPushButton>(u"creator-load-more"_s)->text(), u"Sonraki 200 fikri yükle"_s);
    harness.click(u"creator-load-more"_s);
    harness.settleData();
    // The next page is added to the tiles already there, 200 + 1 = 201, and with nothing left to
    // load the button goes away.
    EXPECT_TRUE(testing::waitUntil([&] { return harness.rows(u"creator-idea-group-regular-none-tiles"_s).size() == 201; }));
    EXPECT_FALSE(harness.find(u"creator-load-more"_s));
}

// The idea another section opens is marked and scrolled into the upper part of the view, even
// when it lies beyond the first 200 the page asks for.
TEST(ContentCreationPage, HighlightsAndScrollsToTheIdeaItOpensWith)
{
    ContentCreationHarness harness;
    qint64 oldest = 0;
    for (int index = 0; index < 205; ++index) {
        const qint64 id = harness.idea(u"Fikir "_s + QString::number(index), CreatorContentStatus::idea, std::nullopt,
                                       false, Instant::local(2026, 1, 1).addSeconds(index));
        // Keeps the id from the first round, whose creation time is the earliest. Newest first
        // puts that idea last of 205, at row 204, beyond the first page.
        oldest = index == 0 ? id : oldest;
    }
    // Finished ideas go to a list of their own, so they add height to the page without changing
    // the 205 rows counted below.
    for (int index = 0; index < 12; ++index) // below the idea, so the view can bring it up
        harness.idea(u"Biten "_s + QString::number(index), CreatorContentStatus::completed);
    harness.start(QSize(900, 700), oldest);
    const QString list = u"creator-idea-group-regular-none-tiles"_s;
    ASSERT_TRUE(testing::waitUntil([&] { return harness.rows(list).size() == 205; }))
        << "the page loads on until the idea is there";
    harness.settleData();
    // The role gives an empty string for an unmarked tile, so 205 rows with one mark leave 204
    // empty strings.
    const QStringList marks = harness.rows(list, CreatorIdeaTileModel::highlightRole);
    EXPECT_EQ(marks.count(QString()), 204) << "only one tile is marked";
    EXPECT_EQ(marks.back(), u"calendar-highlight-idea-"_s + QString::number(oldest));
    auto *view = harness.find<FittedListView>(list);
    auto *scroll = harness.find<QScrollArea>(u"creator-scroll"_s);
    ASSERT_TRUE(view && scroll);
    // Translates the top of row 204 from the list's coordinates to those of the scroll area's
    // viewport, where 0 is the upper edge of what can be seen.
    const int top = view->viewport()->mapTo(scroll->viewport(), view->rowRect(204).topLeft()).y();
    // The bar must stop short of its end; otherwise the tile could be in view merely because the
    // page was scrolled to the bottom.
    EXPECT_LT(scroll->verticalScrollBar()->value(), scroll->verticalScrollBar()->maximum());
    EXPECT_GE(top, 0);
    // With the check above, this places the top of the tile between the upper edge and the middle
    // of the view.
    EXPECT_LT(top, scroll->viewport()->height() / 2);
}

// Critical ideas stand above the platforms, grouped by their records; the other ideas follow
// under their own heading, and the finished ones in their own list.
TEST(ContentCreationPage, ShowsCriticalRegularAndFinishedIdeasApart)
{
    ContentCreationHarness harness;
    const qint64 camera = harness.device(u"Kamera"_s);
    // The planned date appears in the tile as day, month and year: 5 March 2026 becomes
    // "05.03.2026".
    const qint64 urgent = harness.idea(u"Acil"_s, CreatorContentStatus::planned, Instant::local(2026, 3, 5), true);
    const qint64 linked = harness.idea(u"Bağlı"_s);
    harness.idea(u"Serbest"_s);
    harness.idea(u"Bitti"_s, CreatorContentStatus::completed);
    // Both ideas share the one record, so they differ in being critical and not in their links.
    // The links are made before start() so that the first load groups by them.
    ASSERT_TRUE(harness.commands()->replaceDeviceIdeaLinks(camera, {linked, urgent}).isSuccess());
    harness.start(QSize(900, 900));
    EXPECT_TRUE(harness.find(u"creator-critical-heading"_s));
    EXPECT_TRUE(harness.find(u"creator-other-heading"_s));
    const QString key = QString::number(camera);
    QWidget *critical = harness.find(u"creator-idea-groups-critical"_s);
    ASSERT_TRUE(critical);
    // Searching inside the critical container shows that the group stands there, and a size of 1
    // that the record has a single critical card.
    EXPECT_EQ(critical->findChildren<QWidget *>(u"creator-idea-group-critical-"_s + key).size(), 1);
    EXPECT_EQ(harness.rows(u"creator-idea-group-critical-"_s + key + u"-tiles"_s),
              (QStringList{u"Acil · 05.03.2026 · Planlanan · 0 platform · 1 kayıt · 0dk"_s}));
    EXPECT_EQ(harness.rows(u"creator-idea-group-regular-"_s + key + u"-tiles"_s).size(), 1)
        << "the critical and the regular group of one record set are two cards";
    // An idea linked to no record falls into the group whose key is "none" instead of a record id.
    EXPECT_EQ(harness.rows(u"creator-idea-group-regular-none-tiles"_s), (QStringList{u"Serbest · Fikir · 0 platform · 0 kayıt · 0dk"_s}));
    EXPECT_EQ(harness.rows(u"creator-finished-ideas-tiles"_s), (QStringList{u"Bitti · Tamamlandı · 0 platform · 0 kayıt · 0dk"_s}));
    // The record counts its ideas across both sections: one critical and one regular make 2.
    EXPECT_EQ(harness.text(u"creator-device-"_s + key + u"-subtitle"_s), u"2 aktif içerik fikri"_s);
}

// Below 720 px the page is compact, from 1,050 wide; the record cards come one, two or four to
// a row and the platform cards two to a row only when wide.
TEST(ContentCreationPage, LaysItselfOutByWidthClass)
{
    ContentCreationHarness harness;
    // Seven records and five platforms leave the last row partly filled in the wider layouts,
    // which tests the rounding up. Row names count from 0, so the highest name present shows the
    // number of rows.
    for (int index = 0; index < 7; ++index)
        harness.device(u"Kayıt "_s + QString::number(index));
    for (int index = 0; index < 5; ++index)
        harness.platform(u"Platform "_s + QString::number(index));
    harness.start(QSize(700, 900));
    EXPECT_TRUE(harness.find(u"creator-compact-buttons"_s));
    EXPECT_FALSE(harness.find(u"creator-add-platform"_s));
    EXPECT_EQ(summaryLabels(harness), (QStringList{u"Platform=5"_s, u"Fikir=0"_s, u"Kayıt=7"_s}));
    // One card to a row: seven records end at row 6 and five platforms at row 4.
    EXPECT_TRUE(harness.find(u"creator-device-row-6"_s));
    EXPECT_TRUE(harness.find(u"creator-platform-row-4"_s));

    // The same page is resized instead of built anew, so this also covers the change from one
    // layout to another.
    harness.window->resize(900, 900);
    harness.settleData();
    EXPECT_FALSE(harness.find(u"creator-compact-buttons"_s));
    EXPECT_TRUE(harness.find(u"creator-add-platform"_s));
    // Two to a row: seven records need four rows, 0 to 3.
    EXPECT_TRUE(harness.find(u"creator-device-row-3"_s));
    EXPECT_FALSE(harness.find(u"creator-device-row-4"_s));

    // Exactly the lower limit of the wide class, so a comparison that left out 1050 itself would
    // fail here.
    harness.window->resize(1050, 900);
    harness.settleData();
    EXPECT_TRUE(harness.find(u"creator-device-row-1"_s));
    EXPECT_FALSE(harness.find(u"creator-device-row-2"_s)) << "seven records: two rows of four";
    EXPECT_TRUE(harness.find(u"creator-platform-row-2"_s));
    EXPECT_FALSE(harness.find(u"creator-platform-row-3"_s)) << "five platforms: three rows of two";
    EXPECT_EQ(summaryLabels(harness), (QStringList{u"Platform=5"_s, u"İçerik fikri=0"_s, u"Bağlanabilir kayıt=7"_s}));
}

// Only the last text within 140 ms is searched; an emptied field ends the search at once.
TEST(ContentCreationPage, SearchWaitsFor140MillisecondsAfterTheLastKey)
{
    ContentCreationHarness harness;
    harness.idea(u"Işık testi"_s);
    harness.idea(u"Mikrofon"_s);
    harness.start();
    auto *field = harness.find<QLineEdit>(u"creator-search"_s);
    ASSERT_TRUE(field);
    QTest::keyClicks(field, u"Mik"_s);
    // One delay is asked for per key, for "M", "Mi" and "Mik"; none runs until the loop below
    // calls it.
    ASSERT_EQ(harness.searchDelays.size(), 3u);
    EXPECT_EQ(harness.searchDelays.back().first, std::chrono::milliseconds(140));
    EXPECT_TRUE(harness.find(u"creator-body"_s)) << "nothing is searched before the delay";
    // Runs the outdated callbacks for "M" and "Mi" as well, oldest first, as timers that had not
    // been cancelled would. The exchange empties the harness's vector first, so a delay asked for
    // by a callback lands in the fresh vector and cannot disturb this loop.
    for (auto &[wait, run] : std::exchange(harness.searchDelays, {}))
        run();
    harness.settleData();
    EXPECT_FALSE(harness.find(u"creator-body"_s));
    EXPECT_TRUE(testing::waitUntil([&] { return harness.find(u"creator-search-list"_s) != nullptr; }));
    // "Işık testi" does not contain the text and is left out of the results.
    EXPECT_EQ(harness.rows(u"creator-search-list-tiles"_s), (QStringList{u"Mikrofon · Fikir · 0 platform · 0 kayıt · 0dk"_s}));

    // Selecting everything lets one key empty the field, so no shorter text is passed through on
    // the way.
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    harness.settleData();
    EXPECT_TRUE(harness.searchDelays.empty()) << "an empty field waits for nothing";
    EXPECT_TRUE(harness.find(u"creator-body"_s));
    EXPECT_FALSE(harness.find(u"creator-search-results"_s));
}

// The tile showed "0dk" while the timer had run nine minutes on the idea: the running time
// counts on it, minute by minute.
TEST(ContentCreationPage, ARunningTimerCountsOnItsIdeasTile)
{
    ContentCreationHarness harness;
    // Created directly and not through idea(), because starting the timer takes the stored idea
    // itself and not just its id.
    const auto made = harness.commands()->createIdea(
        CreatorContentIdea({.title = u"Vlog"_s, .status = CreatorContentStatus::idea, .createdAt = Instant::now()}));
    ASSERT_TRUE(made.isSuccess());
    harness.start();
    // Toggling with no timer running starts one on this idea.
    ASSERT_FALSE(harness.container.read(focusTimerCommandsProvider)->toggleCreatorIdea(made.value()).failure());
    // The clocks move before the tick, so that whatever reacts to the tick already reads the new
    // time. An empty list gives an empty string from value(0), which then fails the comparison.
    const auto run = [&](std::chrono::seconds seconds) {
        harness.timer.clocks.advance(seconds);
        harness.timer.tickers.tick();
        harness.settleData();
        return harness.rows(u"creator-idea-group-regular-none-tiles"_s).value(0);
    };
    // 9 minutes 30 seconds shows as 9dk: started minutes are not rounded up. The next 30 seconds
    // make 600 in all, which is exactly 10dk.
    EXPECT_EQ(run(std::chrono::seconds(9 * 60 + 30)), u"Vlog · Fikir · 0 platform · 0 kayıt · 9dk"_s);
    EXPECT_EQ(run(std::chrono::seconds(30)), u"Vlog · Fikir · 0 platform · 0 kayıt · 10dk"_s);
}

} // namespace
} // namespace orvel::content_creation_fixture
