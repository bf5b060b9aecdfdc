#include "timer_screens_fixture.h"

#include "features/shared/widgets/breakpoint_row.h"
#include "features/timer/timer_history_list.h"
#include "features/timer/timer_history_page.h"
#include "features/timer/timer_history_query.h"
#include "providers/read_models/timer_history_read_model_providers.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace orvel::timer_screens_fixture {
namespace {

class TimerHistoryPageTest : public ::testing::Test {
protected:
    TimerScreensHarness harness;
    TimerRecordTarget work = harness.category(u"İş"_s);

    void open(QSize size = QSize(1200, 900))
    {
        harness.show(createTimerHistoryScreen(*harness.container), size);
        settle();
    }
    // Waits until the page shows a list or a message instead of its progress circle.
    void settle()
    {
        EXPECT_TRUE(testing::waitUntil([&] {
            testing::settle();
            return find(u"timer-history-scroll"_s) || find(u"timer-history-error"_s);
        }));
    }
    template <class W = QWidget>
    W *find(const QString &key) const
    {
        return TimerScreensHarness::in<W>(harness.window.get(), key);
    }
    QString pageText() const { return find<QLabel>(u"timer-history-page"_s)->text(); }
    bool enabled(const QString &key) const { return find<QPushButton>(key) && find<QPushButton>(key)->isEnabled(); }
    FittedListView *list() const { return harness.window->findChild<FittedListView *>(u"timer-history-list"_s); }
    TimerHistoryModel *model() const { return static_cast<TimerHistoryModel *>(list()->model()); }
    // Presses the card button named `key` ("timer-history-edit-category:3").
    void press(const QString &key)
    {
        for (int row = 0; row < model()->rowCount(); ++row)
            for (int button = 0; button < 2; ++button)
                if (model()->buttonKey(row, button) == key) {
                    const QRect rect = list()->buttonRect(row, button);
                    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, rect.center());
                    testing::settle();
                    return;
                }
        ADD_FAILURE() << "no button " << key.toStdString();
    }
    void click(const QString &key)
    {
        TimerScreensHarness::click(harness.window.get(), key);
        settle();
    }
    void answer(const QString &button)
    {
        QDialog *question = TimerScreensHarness::waitForDialog(u"timer-history-confirm"_s);
        ASSERT_NE(question, nullptr);
        TimerScreensHarness::click(question, button);
        settle();
    }
    // `count` records of a minute each, a minute apart, the newest ending at 11:00 on the day
    // of the clock.
    void records(int count)
    {
        for (int index = 0; index < count; ++index)
            harness.record(work, Instant::local(2025, 1, 8, 10, 59).addSeconds(-120 * index), 60);
    }
};

// A page holds 100 cards; the 101st record only opens the next page, which holds it alone.
TEST_F(TimerHistoryPageTest, PagesHoldAHundredCards)
{
    records(101);
    open();
    EXPECT_EQ(pageText(), u"Sayfa 1 · 100 kayıt"_s);
    EXPECT_TRUE(enabled(u"timer-history-older"_s));
    EXPECT_FALSE(enabled(u"timer-history-newer"_s));
    EXPECT_EQ(find(u"timer-history-latest"_s), nullptr);
    click(u"timer-history-older"_s);
    EXPECT_EQ(pageText(), u"Sayfa 2 · 1 kayıt"_s);
    EXPECT_FALSE(enabled(u"timer-history-older"_s));
    EXPECT_TRUE(enabled(u"timer-history-newer"_s));
    ASSERT_NE(find(u"timer-history-latest"_s), nullptr);
    // The oldest record, from 10:59 minus 100 × 2 minutes.
    EXPECT_TRUE(model()->index(0).data().toString().contains(u"08.01.2025 07:39:00"_s));

    // One more character in the search returns to page 1.
    find<QLineEdit>(u"timer-history-search"_s)->insert(u"İ"_s);
    settle();
    EXPECT_TRUE(pageText().startsWith(u"Sayfa 1 · "_s));
    find<QLineEdit>(u"timer-history-search"_s)->clear();
    settle();
    click(u"timer-history-older"_s);
    click(u"timer-history-newer"_s);
    EXPECT_EQ(pageText(), u"Sayfa 1 · 100 kayıt"_s);
}

TEST_F(TimerHistoryPageTest, ExactlyAHundredRecordsMakeOnePage)
{
    records(100);
    open();
    EXPECT_EQ(pageText(), u"Sayfa 1 · 100 kayıt"_s);
    EXPECT_FALSE(enabled(u"timer-history-older"_s));
}

// The card: title and duration, kind · context · source, the span, the note when it holds more
// than blanks; the edit key names the record's identity.
TEST_F(TimerHistoryPageTest, CardsShowTheirRecord)
{
    const TimerHistoryEntry long_ = harness.record(work, Instant::local(2025, 1, 1, 8, 0), 360000, u"uzun oturum"_s);
    harness.record(work, Instant::local(2025, 1, 6, 9, 7, 5), 0 + 65, u"   "_s);
    open();
    ASSERT_EQ(model()->rowCount(), 2);
    EXPECT_EQ(model()->index(0).data().toString(),
              u"İş 00:01:05\nKategori · Kategori · Manuel\n06.01.2025 09:07:05  →  06.01.2025 09:08:10"_s);
    EXPECT_EQ(model()->index(1).data().toString(), u"İş 100:00:00\nKategori · Kategori · Manuel\n01.01.2025 08:00:00  →  "
                                                   "05.01.2025 12:00:00\nuzun oturum"_s);
    EXPECT_EQ(model()->buttonKey(1, 0), u"timer-history-edit-category:"_s + QString::number(long_.id()));
    EXPECT_TRUE(testing::saveScreenshot(*harness.window, u"timer_history_records"_s));
}

// Moving a record to the trash asks first; the trash lists it with its deletion time, and a
// restore brings it back marked "Geri yüklendi".
TEST_F(TimerHistoryPageTest, TrashAndRestoreBringTheRecordBackAsRestored)
{
    const TimerHistoryEntry stored = harness.record(work, Instant::local(2025, 1, 7, 9, 0), 1800);
    open();
    press(u"timer-history-trash-"_s + stored.identity());
    QDialog *question = TimerScreensHarness::waitForDialog(u"timer-history-confirm"_s);
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(TimerScreensHarness::in<QLabel>(question, u"timer-history-confirm-text"_s)->text(),
              u"İş süre kaydı çöp kutusuna taşınsın mı?"_s);
    answer(u"timer-history-confirm-cancel"_s);
    EXPECT_EQ(model()->rowCount(), 1) << "Vazgeç keeps the record";
    press(u"timer-history-trash-"_s + stored.identity());
    answer(u"timer-history-confirm-confirm"_s);
    EXPECT_EQ(harness.message(), u"Süre kaydı çöp kutusuna taşındı."_s);
    EXPECT_TRUE(testing::waitUntil([&] { return find(u"timer-history-empty"_s) != nullptr; }));
    EXPECT_EQ(find<QLabel>(u"timer-history-empty-text"_s)->text(), u"Bu filtrelerde süre kaydı yok."_s);

    click(u"timer-history-mode-trash"_s);
    ASSERT_TRUE(testing::waitUntil([&] { return model()->rowCount() == 1 && enabled(u"timer-history-empty-trash"_s); }));
    EXPECT_TRUE(model()->index(0).data().toString().contains(u"\nSilindi: "_s));
    EXPECT_TRUE(testing::saveScreenshot(*harness.window, u"timer_history_trash"_s));
    press(model()->buttonKey(0, 0));
    click(u"timer-history-mode-records"_s);
    ASSERT_TRUE(testing::waitUntil([&] { return model()->rowCount() == 1; }));
    EXPECT_TRUE(model()->index(0).data().toString().contains(u"Kategori · Kategori · Geri yüklendi"_s));
    EXPECT_EQ(harness.files.value(u"SELECT source FROM category_time_entries"_s).toText(), u"restored"_s);
}

// "Çöpü boşalt" is off while the trash is empty, asks before it empties, and says so after.
TEST_F(TimerHistoryPageTest, EmptyingTheTrash)
{
    const TimerHistoryEntry stored = harness.record(work, Instant::local(2025, 1, 7, 9, 0), 1800);
    open();
    click(u"timer-history-mode-trash"_s);
    EXPECT_FALSE(enabled(u"timer-history-empty-trash"_s));
    EXPECT_EQ(find<QLabel>(u"timer-history-empty-text"_s)->text(), u"Çöp kutusu boş."_s);
    ASSERT_TRUE(harness.commands().moveToTrash(stored).isSuccess());
    ASSERT_TRUE(testing::waitUntil([&] {
        testing::settle();
        return enabled(u"timer-history-empty-trash"_s);
    }));
    click(u"timer-history-empty-trash"_s);
    answer(u"timer-history-confirm-confirm"_s);
    EXPECT_EQ(harness.message(), u"Kronometre çöp kutusu boşaltıldı."_s);
    EXPECT_TRUE(testing::waitUntil([&] {
        testing::settle();
        return !enabled(u"timer-history-empty-trash"_s) && find(u"timer-history-empty"_s);
    }));
    EXPECT_EQ(harness.files.count(u"SELECT COUNT(*) FROM timer_entry_trash"_s), 0);
}

// A page that cannot be read names the error's own text and offers a retry.
TEST_F(TimerHistoryPageTest, ALoadFailureShowsTheErrorAndARetry)
{
    harness.files.execute(u"DROP TABLE category_time_entries"_s);
    open();
    ASSERT_NE(find(u"timer-history-error"_s), nullptr);
    const QString text = find<QLabel>(u"timer-history-error-text"_s)->text();
    EXPECT_TRUE(text.startsWith(u"Kronometre kayıtları yüklenemedi: "_s)) << text.toStdString();
    EXPECT_FALSE(text.contains(u"Bad state"_s));
    EXPECT_NE(find(u"timer-history-retry"_s), nullptr);
}

// The filter bar holds one row from 720 px on.
TEST_F(TimerHistoryPageTest, TheFilterBarWrapsBelowSevenHundredTwenty)
{
    open();
    auto *filters = find<BreakpointRow>(u"timer-history-filters"_s);
    ASSERT_NE(filters, nullptr);
    // The page keeps 24 px on either side of the bar.
    for (const auto &[barWidth, wide] : std::vector<std::pair<int, bool>>{{719, false}, {720, true}, {1000, true}}) {
        harness.window->resize(barWidth + 48, 900);
        testing::settle();
        ASSERT_EQ(filters->width(), barWidth);
        EXPECT_EQ(filters->isWide(), wide) << barWidth;
    }
}

// The ranges count whole days back from today's local midnight and end a day after it.
TEST(TimerHistoryQuery, RangesStartAtLocalMidnights)
{
    const Instant now = Instant::local(2025, 3, 31, 23, 59);
    struct Case {
        TimerRange range;
        std::optional<Instant> start;
        std::optional<Instant> end;
    };
    const Instant midnight = Instant::local(2025, 3, 31);
    for (const Case &c : {Case{TimerRange::all, {}, {}}, Case{TimerRange::today, midnight, midnight.addSeconds(86400)},
                          Case{TimerRange::sevenDays, midnight.addSeconds(-518400), midnight.addSeconds(86400)},
                          Case{TimerRange::thirtyDays, midnight.addSeconds(-2505600), midnight.addSeconds(86400)}}) {
        SCOPED_TRACE(toCode(c.range).toStdString());
        TimerHistoryQueryState state{.search = u" a "_s, .range = c.range};
        state.pages.push_back(TimerHistoryCursor(u"x"_s, 3, u"task"_s));
        const TimerHistoryFilter filter = timerHistoryFilter(state, now);
        EXPECT_EQ(filter.rangeStart, c.start);
        EXPECT_EQ(filter.rangeEnd, c.end);
        EXPECT_EQ(filter.query, u" a "_s);
        EXPECT_EQ(filter.limit, 101);
        EXPECT_EQ(filter.cursor, TimerHistoryCursor(u"x"_s, 3, u"task"_s));
    }
}

} // namespace
} // namespace orvel::timer_screens_fixture
