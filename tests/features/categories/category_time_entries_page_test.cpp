/*
 * Checks the page that lists a category's own time entries, from the click that opens it to the
 * row left in the database. Each test writes its entries straight into category_time_entries, then
 * starts the harness and clicks the category's button, so the page loads rows that are already
 * there. Widgets and texts can appear some time after the click, so the tests wait for them before
 * reading.
 */
#include "categories_page_fixture.h"

#include "features/categories/category_time_entries_page.h"
#include "features/categories/category_time_entry_list.h"

#include <QLabel>

using namespace Qt::StringLiterals;

namespace orvel::categories_page_fixture {
namespace {

// `count` direct entries of one minute on the category, a day apart, the newest yesterday.
void trackMinutes(CategoriesPageHarness &harness, qint64 categoryId, int count)
{
    // The seed row 0 comes out before the bound is looked at and i stops at count - 1, which is
    // why count - 1 is bound: 199 gives i = 0 to 198, so 199 rows. A count of 0 would still insert
    // one row, so pass at least 1.
    harness.files.execute(
        u"WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
        "INSERT INTO category_time_entries (category_id, started_at, ended_at, duration_seconds) "
        "SELECT ?, strftime('%Y-%m-%dT%H:%M:%fZ', 'now', '-' || (1 + i) || ' days'), "
        "strftime('%Y-%m-%dT%H:%M:%fZ', 'now', '-' || (1 + i) || ' days', '+1 minute'), 60 FROM n"_s,
        {count - 1, categoryId});
}

QString valueOf(const CategoriesPageHarness &harness, const QString &card)
{
    // The label must already exist, because the pointer is used unchecked; callers first wait for
    // the page.
    return harness.find<QLabel>(card + u"-value"_s)->text();
}

} // namespace

// The page lists the newest 200 direct entries and says so from 200 on, while the direct card
// counts every entry and the total card adds the sub-categories' time.
TEST(CategoryTimeEntriesPage, ListsTheNewestTwoHundredWhileTheTotalsCountEverything)
{
    struct Case {
        int entries;
        int shown;
        bool limitNote;
        const char *direct;
        const char *total;
    };
    // 199 minutes are 3 h 19 min, and the 3600 seconds on the sub-category make the total 4 h 19
    // min. The 250 case shows that the cards do not add up the listed rows: 200 of them would give
    // 3 h 20 min, not 4 h 10 min.
    for (const Case &c : {Case{199, 199, false, "3 sa 19 dk", "4 sa 19 dk"}, Case{200, 200, true, "3 sa 20 dk", "4 sa 20 dk"},
                          Case{250, 200, true, "4 sa 10 dk", "5 sa 10 dk"}}) {
        SCOPED_TRACE(c.entries);
        CategoriesPageHarness harness;
        const qint64 work = harness.category(u"İş"_s);
        const qint64 sub = harness.category(u"Alt"_s, work);
        trackMinutes(harness, work, c.entries);
        harness.tracked(sub, 3600);
        harness.start();

        harness.click(u"category-time-entries-%1"_s.arg(work));
        ASSERT_TRUE(testing::waitUntil([&] { return harness.find(u"category-time-scroll"_s) != nullptr; }));
        // The card shows a loading text until its sum is known, so reading it earlier would
        // compare the wrong text.
        ASSERT_TRUE(testing::waitUntil([&] { return valueOf(harness, u"category-time-total"_s) != u"Yükleniyor…"_s; }));
        EXPECT_EQ(harness.find<QLabel>(u"category-time-title"_s)->text(), u"İş · Süre kayıtları"_s);
        EXPECT_EQ(harness.find<QAbstractItemView>(u"category-time-entry-list"_s)->model()->rowCount(), c.shown);
        EXPECT_EQ(harness.find(u"category-time-limit-note"_s) != nullptr, c.limitNote);
        EXPECT_EQ(valueOf(harness, u"category-time-direct"_s), QString::fromUtf8(c.direct));
        EXPECT_EQ(valueOf(harness, u"category-time-total"_s), QString::fromUtf8(c.total));
    }
}

// An entry across midnight shows its start day and both clock times; deleting it asks first,
// "Vazgeç" keeps it, "Sil" removes it from the list and the file.
TEST(CategoryTimeEntriesPage, AnEntryAcrossMidnightShowsItsTimesAndIsDeletedAfterTheQuestion)
{
    CategoriesPageHarness harness;
    const qint64 work = harness.category(u"İş"_s);
    // 2400 seconds after 23:40 is 00:20 the next day. The start is given in local time and stored
    // in UTC, so the expected clock times do not hang on the machine's time zone.
    const Instant start = Instant::local(2025, 3, 10, 23, 40);
    harness.files.execute(u"INSERT INTO category_time_entries (category_id, started_at, ended_at, duration_seconds) "
                          "VALUES (?, ?, ?, 2400)"_s,
                          {work, start.toUtc().toIsoString(), start.addSeconds(2400).toUtc().toIsoString()});
    harness.start();
    harness.click(u"category-time-entries-%1"_s.arg(work));
    QAbstractItemView *list = nullptr;
    ASSERT_TRUE(testing::waitUntil([&] {
        list = harness.find<QAbstractItemView>(u"category-time-entry-list"_s);
        return list && list->model()->rowCount() == 1;
    }));
    EXPECT_EQ(list->model()->index(0, 0).data().toString(), u"10.03.2025 23:40–00:20 40 dk"_s);

    // The cast is unchecked, so the list has to be a FittedListView. Its delete button is clicked
    // by position inside the viewport.
    auto *entries = static_cast<FittedListView *>(list);
    const QPoint remove = entries->buttonRect(0, 0).center();
    QTest::mouseClick(entries->viewport(), Qt::LeftButton, {}, remove);
    CategoriesPageHarness::answer(u"category-time-entry-delete-dialog"_s, u"category-time-entry-delete-cancel"_s);
    EXPECT_EQ(harness.files.count(u"SELECT COUNT(*) FROM category_time_entries"_s), 1);

    // The same point serves again because the cancelled question left the row in place.
    QTest::mouseClick(entries->viewport(), Qt::LeftButton, {}, remove);
    CategoriesPageHarness::answer(u"category-time-entry-delete-dialog"_s, u"category-time-entry-delete-confirm"_s);
    EXPECT_EQ(harness.files.count(u"SELECT COUNT(*) FROM category_time_entries"_s), 0);
    EXPECT_TRUE(testing::waitUntil([&] { return harness.find(u"category-time-empty"_s) != nullptr; }))
        << "Doğrudan kategori süre kaydı bulunmuyor.";
}

} // namespace orvel::categories_page_fixture
