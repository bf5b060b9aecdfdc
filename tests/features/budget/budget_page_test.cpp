/*
 * Drives the whole budget page over a test database and checks what the user reads: month figures,
 * tile texts, category rows, scroll position and layout. A test seeds entries and subscriptions
 * through the harness, then calls start() with a window size, an optional highlight key and the
 * day whose month is shown. After that it reaches widgets by object name and compares their
 * Turkish texts exactly. Amounts are stored in minor units, so 30000 reads as 300,00 ₺. After an
 * action that changes data or the month, the tests settle the harness before reading the page
 * again.
 */
#include "budget_page_fixture.h"

#include "features/budget/budget_category_section.h"
#include "features/budget/budget_month.h"
#include "features/shared/widgets/breakpoint_row.h"
#include "features/shared/widgets/summary_strip/summary_strip.h"
#include "features/shared/widgets/summary_strip/summary_strip_cell.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

using namespace Qt::StringLiterals;

namespace orvel::budget_page_fixture {
namespace {

// Finds the cell by its visible label, so the order of the cells in the strip doesn't matter. A
// label that isn't there yields "(no cell)", which shows up in the failed comparison instead of
// ending the test run. The strip itself has to be on the page already, as the result of find() is
// used at once.
QString cellValue(const BudgetPageHarness &harness, const QString &label)
{
    for (const SummaryStripCell *cell : harness.find<SummaryStrip>(u"budget-summary"_s)->cells())
        if (cell->labelText()->text() == label)
            return cell->valueText()->text();
    return u"(no cell)"_s;
}

QString text(const BudgetPageHarness &harness, const QString &key) { return harness.find<QLabel>(key)->text(); }

} // namespace

// The month's figures come from its entries alone; a deficit is written with a plain "-" and in
// the error colour, and the all-time balance is its own.
TEST(BudgetPage, SummarisesTheMonthAndTheWholeHistory)
{
    BudgetPageHarness harness;
    // The dates sit on the edges of May: the last day of April, the first day of May, the last
    // minute of 31 May and the first instant of June. Only the middle two may count for the month,
    // which gives 30000 + 45050 = 75050, shown as 750,50 ₺.
    harness.entry(u"Maaş"_s, 100000, BudgetEntryType::income, {}, Instant::local(2025, 4, 30));
    harness.entry(u"Kira"_s, 30000, BudgetEntryType::expense, u"Ev"_s, Instant::local(2025, 5, 1));
    harness.entry(u"Tatil"_s, 45050, BudgetEntryType::expense, {}, Instant::local(2025, 5, 31, 23, 59));
    harness.entry(u"Haziran"_s, 500, BudgetEntryType::expense, {}, Instant::local(2025, 6, 1));
    harness.start(QSize(1400, 900), std::nullopt, Instant::local(2025, 5, 20));

    EXPECT_EQ(text(harness, u"budget-month-label"_s), u"Mayıs 2025"_s);
    EXPECT_EQ(cellValue(harness, u"Bakiye"_s), u"-750,50 ₺"_s);
    EXPECT_EQ(cellValue(harness, u"Gelir"_s), u"0,00 ₺"_s);
    EXPECT_EQ(cellValue(harness, u"Gider"_s), u"750,50 ₺"_s);
    EXPECT_EQ(cellValue(harness, u"Kayıt"_s), u"2"_s);
    // The balance over all dates takes in the April income and the June expense too: 100000 −
    // 30000 − 45050 − 500 = 24450, which reads 244,50 ₺.
    EXPECT_EQ(text(harness, u"budget-all-time-value"_s), u"244,50 ₺"_s);
    EXPECT_EQ(text(harness, u"budget-all-time-status"_s), u"Tüm zamanlar · Gelir − gider"_s);
    const QAbstractItemModel *tiles = harness.list(u"budget-entry-list"_s)->model();
    EXPECT_TRUE(tiles->index(0, 0).data().toString().endsWith(u"-450,50 ₺"_s)) << "newest first, a plain minus";
    EXPECT_EQ(tiles->index(1, 0).data().toString(), u"Kira · Ev · 01.05.2025 · -300,00 ₺"_s);

    harness.clickButton(u"budget-month-previous"_s);
    harness.settleData();
    EXPECT_EQ(text(harness, u"budget-month-label"_s), u"Nisan 2025"_s);
    EXPECT_EQ(cellValue(harness, u"Bakiye"_s), u"1000,00 ₺"_s);
    // Four steps back from April 2025 pass March, February and January and end in December 2024,
    // so the year has to change as well. The clicks follow one another without waiting for data;
    // the month they end on is settled once.
    for (int step = 0; step < 4; ++step)
        harness.clickButton(u"budget-month-previous"_s);
    harness.settleData();
    EXPECT_EQ(text(harness, u"budget-month-label"_s), u"Aralık 2024"_s) << "January's previous month";
    EXPECT_TRUE(harness.find(u"budget-entries-empty"_s));
    EXPECT_EQ(cellValue(harness, u"Kayıt"_s), u"0"_s);
    harness.clickButton(u"budget-month-today"_s);
    harness.settleData();
    // The today button goes by the real date, not by the 20 May 2025 given to start(), so the
    // expected label is worked out when the test runs.
    EXPECT_EQ(text(harness, u"budget-month-label"_s), formatBudgetMonth(QDate::currentDate()));
}

// Forty entries show whole; from forty-one on the list shows forty and offers the rest.
TEST(BudgetPage, ShowsFortyTilesUntilAskedForAll)
{
    // The two counts stand on either side of the limit: 40 is the last that needs no button, 41
    // the first that does.
    for (const int count : {40, 41}) {
        SCOPED_TRACE(count);
        BudgetPageHarness harness;
        // Fills the table with one statement. The recursion starts at 0 and adds rows while i is
        // below count − 1, so 41 yields i = 0 to 40, which is 41 rows. The values bind in the
        // order of the question marks: the bound, the entry date, the creation time.
        harness.files.execute(u"WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                              "INSERT INTO budget_entries (entry_type, title, amount_minor, entry_date, created_at) "
                              "SELECT 'expense', 'Gider ' || i, 100, ?, ? FROM n"_s,
                              {count - 1, Instant::local(2025, 3, 3).toIsoString(), Instant::now().toIsoString()});
        harness.start(QSize(1400, 900), std::nullopt, Instant::local(2025, 3, 1));
        EXPECT_EQ(harness.keys(u"budget-entry-list"_s).size(), 40);
        auto *toggle = harness.find<QPushButton>(u"budget-entries-toggle"_s);
        if (count == 40) {
            EXPECT_FALSE(toggle);
            continue;
        }
        ASSERT_TRUE(toggle);
        EXPECT_EQ(toggle->text(), u"Tüm kayıtları göster (41)"_s);
        // The same button is read again after the click: it stays on the page and changes its
        // text, so the long list can be folded back.
        toggle->click();
        testing::settle();
        EXPECT_EQ(harness.keys(u"budget-entry-list"_s).size(), 41);
        EXPECT_EQ(toggle->text(), u"Daha az göster"_s);
    }
}

// A yearly subscription counts a twelfth of its amount, rounded half away from zero, in the
// monthly load and under its amount; a monthly one counts whole and has no such line; an
// inactive one counts nowhere and is marked "Pasif".
TEST(BudgetPage, CountsTheMonthlyLoadOfTheActiveSubscriptions)
{
    BudgetPageHarness harness;
    // The amounts are picked for their twelfths: 1000 / 12 = 83.33 goes down to 83, while 1002 /
    // 12 is exactly 83.5 and must go up to 84. Cutting off the fraction would make the load 61,65
    // ₺ instead of 61,66 ₺.
    const qint64 domain = harness.subscription(u"Alan adı"_s, 1000, SubscriptionBillingCycle::yearly);
    harness.subscription(u"Bulut"_s, 1002, SubscriptionBillingCycle::yearly, true, u"Yazılım"_s);
    harness.subscription(u"Müzik"_s, 5999, SubscriptionBillingCycle::monthly);
    harness.subscription(u"Eski"_s, 9000, SubscriptionBillingCycle::monthly, false);
    harness.start();

    EXPECT_EQ(text(harness, u"budget-subscriptions-active"_s), u"3"_s);
    EXPECT_EQ(text(harness, u"budget-subscriptions-load"_s), u"61,66 ₺"_s) << "83 + 84 + 5999";
    const QAbstractItemModel *tiles = harness.list(u"budget-subscription-list"_s)->model();
    QStringList shown;
    for (int row = 0; row < tiles->rowCount(); ++row)
        shown << tiles->index(row, 0).data().toString();
    const QString day = u"01.06.2025"_s;
    // All four share the same next payment day, so the order comes from the rest: the active ones
    // first, the last added at the top, and the inactive one at the end although it was added
    // last.
    EXPECT_EQ(shown, (QStringList{
                         u"Müzik · Aylık · Sonraki ödeme: %1 · 59,99 ₺"_s.arg(day),
                         u"Bulut · Yıllık · Sonraki ödeme: %1 · Yazılım · 10,02 ₺ · aylık ≈ 0,84 ₺"_s.arg(day),
                         u"Alan adı · Yıllık · Sonraki ödeme: %1 · 10,00 ₺ · aylık ≈ 0,83 ₺"_s.arg(day),
                         u"Eski · Aylık · Sonraki ödeme: %1 · Pasif · 90,00 ₺"_s.arg(day),
                     }));
    // The row key carries the database id, which ties the third tile to the subscription added
    // first and not just to its text.
    EXPECT_EQ(harness.keys(u"budget-subscription-list"_s).at(2), u"budget-subscription-%1"_s.arg(domain));
}

// Renaming "market" to "Market" is a rename: every entry and subscription whose category is
// market in any case and spacing takes the new name, and the section shows one row for it.
TEST(BudgetPage, RenamingACategoryReachesEveryEntryOfEitherCase)
{
    BudgetPageHarness harness;
    const Instant day = Instant::local(2025, 2, 10);
    // Three spellings of one category: lower case, upper case, and mixed case with blanks around
    // it. The last lies in January, so it counts for the year but not for February.
    harness.entry(u"Süt"_s, 500, BudgetEntryType::expense, u"market"_s, day);
    harness.entry(u"Ekmek"_s, 300, BudgetEntryType::expense, u"MARKET"_s, day);
    harness.entry(u"Peynir"_s, 900, BudgetEntryType::expense, u" Market "_s, Instant::local(2025, 1, 5));
    harness.entry(u"Kira"_s, 20000, BudgetEntryType::expense, u"Ev"_s, day);
    harness.subscription(u"Sepet"_s, 1000, SubscriptionBillingCycle::monthly, true, u"market"_s);
    harness.start(QSize(1400, 900), std::nullopt, day);
    auto *expense = harness.find<BudgetCategorySection>(u"budget-category-expense"_s);
    ASSERT_TRUE(expense);
    ASSERT_EQ(expense->shownRows().size(), 2u);
    EXPECT_EQ(expense->shownRows()[1].name, u"market"_s);
    // February holds 500 + 300 = 800. The year adds January's 900 and comes to 1700, which must
    // still be the sum after the rename.
    EXPECT_EQ(expense->shownRows()[1].monthMinor, 800);
    EXPECT_EQ(expense->shownRows()[1].yearMinor, 1700);

    FittedListView *rows = expense->rows();
    // The row's button is hit by its place in the list: buttonRect(1, 0) is the first button of
    // the second row, and the click goes to the viewport, where an item view takes its mouse
    // events.
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->buttonRect(1, 0).center());
    QDialog *dialog = BudgetPageHarness::waitForDialog(u"budget-category-rename"_s);
    auto *field = dialog->findChild<QLineEdit *>(u"budget-category-rename-field"_s);
    // The old name comes up selected, so typing replaces it at once.
    EXPECT_EQ(field->selectedText(), u"market"_s);
    // The blanks around the new name must be gone from the stored category, as the queries below
    // compare with 'Market' exactly.
    field->setText(u"  Market "_s);
    dialog->findChild<QPushButton *>(u"budget-category-rename-save"_s)->click();
    harness.settleData();

    EXPECT_EQ(harness.message(), u"“market” kategorisi “Market” oldu."_s);
    EXPECT_EQ(harness.files.count(u"SELECT COUNT(*) FROM budget_entries WHERE category = 'Market'"_s), 3);
    EXPECT_EQ(harness.files.value(u"SELECT category FROM budget_subscriptions"_s).toText(), u"Market"_s);
    EXPECT_EQ(harness.files.value(u"SELECT category FROM budget_entries WHERE title = 'Kira'"_s).toText(), u"Ev"_s);
    // The section catches up with the database some time after the save, hence the wait. The size
    // is tested first, so that index 1 is read only when there is a second row.
    ASSERT_TRUE(testing::waitUntil([&] { return expense->shownRows().size() == 2 && expense->shownRows()[1].name == u"Market"; }));
    EXPECT_EQ(expense->shownRows()[1].yearMinor, 1700);
}

// A highlight key marks its entry and scrolls it into view once: later rebuilds leave the
// position where the user put it, until another key comes.
TEST(BudgetPage, TheHighlightedEntryScrollsIntoViewOncePerKey)
{
    BudgetPageHarness harness;
    const Instant day = Instant::local(2025, 7, 15);
    std::vector<qint64> ids;
    // All entries share one day, so their order in the list rests on which was added last. With
    // thirty of them ids[29] is tile 0 and ids[15] is tile 29 − 15 = 14.
    for (int index = 0; index < 30; ++index)
        ids.push_back(harness.entry(u"Gider %1"_s.arg(index), 100 + index, BudgetEntryType::expense, {}, day));
    const qint64 marked = ids[15]; // tile 14: the list is newest first
    harness.start(QSize(1400, 700), u"budget-%1"_s.arg(marked), day);
    auto *scroll = harness.find<QScrollArea>(u"budget-scroll"_s);
    ASSERT_TRUE(testing::waitUntil([&] { return scroll->verticalScrollBar()->value() > 0; }));
    const QStringList keys = harness.keys(u"budget-entry-list"_s);
    EXPECT_EQ(keys.at(14), u"calendar-highlight-budget-%1"_s.arg(marked));
    FittedListView *list = harness.list(u"budget-entry-list"_s);
    // The list lies inside the scroll area, so the tile's corner is mapped from the list's
    // viewport to that of the scroll area before the two are compared.
    const QRect tile(list->viewport()->mapTo(scroll->viewport(), list->rowRect(14).topLeft()), list->rowRect(0).size());
    EXPECT_TRUE(scroll->viewport()->rect().contains(tile)) << "the marked tile is in view";
    // The tile comes to rest with a fifth of the free height above it. With a viewport of 600 px
    // and a tile of 50 px its top would be at 0.2 × 550 = 110. Two pixels are allowed for
    // rounding.
    EXPECT_NEAR(tile.top(), 0.2 * (scroll->viewport()->height() - tile.height()), 2);

    // Going back to the top stands for the user scrolling away. The new entry then forces a
    // rebuild while the highlight key stays the same.
    scroll->verticalScrollBar()->setValue(0);
    harness.entry(u"Yeni"_s, 700, BudgetEntryType::expense, {}, day);
    harness.settleData();
    // Waits until the new tile is really there. Without this the position could be read before the
    // rebuild, and the check would pass without having tested anything.
    ASSERT_TRUE(testing::waitUntil([&] { return harness.keys(u"budget-entry-list"_s).size() == 31; }));
    testing::settle();
    EXPECT_EQ(scroll->verticalScrollBar()->value(), 0) << "the same key does not scroll again";

    harness.page->setInputs(u"budget-%1"_s.arg(ids[5]), day);
    ASSERT_TRUE(testing::waitUntil([&] { return scroll->verticalScrollBar()->value() > 0; })) << "a new key scrolls";
}

// The controls stack below 760 px of the page's width, the add button first; the category and
// subscription columns stand side by side from 980 px inside the margins.
TEST(BudgetPage, LaysOutByItsBreakpoints)
{
    BudgetPageHarness harness;
    harness.start();
    auto *controls = harness.find<BreakpointRow>(u"budget-controls"_s);
    auto *columns = harness.find<BreakpointRow>(u"budget-columns"_s);
    // What the window takes beside the page. Adding it to a wanted page width gives the window
    // width to set, so the cases below can speak of the page alone.
    const int pageMargin = harness.window->width() - harness.page->width();
    struct WidthCase {
        int pageWidth;
        bool controlsInOneRow;
        bool columnsSideBySide;
    };
    // Each breakpoint is tried one pixel below and exactly on it. The columns turn at 1044 because
    // the page's margins take 64 px of it, leaving the 980 that count.
    for (const WidthCase &c : {WidthCase{759, false, false}, WidthCase{760, true, false}, WidthCase{1043, true, false},
                               WidthCase{1044, true, true}}) {
        SCOPED_TRACE(c.pageWidth);
        harness.window->resize(c.pageWidth + pageMargin, 900);
        testing::settle();
        EXPECT_EQ(controls->isWide(), c.controlsInOneRow);
        EXPECT_EQ(columns->isWide(), c.columnsSideBySide);
        const QWidget *add = harness.find(u"budget-add"_s);
        const QWidget *month = harness.find(u"budget-month-picker"_s);
        EXPECT_EQ(add->y() < month->y(), !c.controlsInOneRow) << "stacked, the add button comes first";
        const QWidget *subscriptions = harness.find(u"budget-subscriptions"_s);
        const QWidget *expense = harness.find(u"budget-category-expense"_s);
        // Both sections are mapped to the page, so their positions compare whatever widgets they
        // sit in. Stacked, the subscriptions must not start further right than the expenses.
        EXPECT_EQ(subscriptions->mapTo(harness.page, QPoint()).x() > expense->mapTo(harness.page, QPoint()).x(),
                  c.columnsSideBySide);
    }
}

} // namespace orvel::budget_page_fixture
