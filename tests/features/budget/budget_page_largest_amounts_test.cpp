#include "budget_page_fixture.h"

#include "domain/models/money.h"
#include "features/budget/budget_category_section.h"
#include "features/shared/widgets/summary_strip/summary_strip.h"
#include "features/shared/widgets/summary_strip/summary_strip_cell.h"
#include "ui/widgets/elided_label.h"

#include <QFontMetrics>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace orvel::budget_page_fixture {
namespace {

constexpr qint64 kMax = kBudgetMaxMinorUnits;

// The text a label shows: an eliding label's drawn text, or the text marked as cut when it
// is wider than the label.
QString shownText(const QLabel &label)
{
    if (const auto *elided = dynamic_cast<const ElidedLabel *>(&label))
        return elided->displayedText();
    const bool fits = label.contentsRect().width() >= label.fontMetrics().horizontalAdvance(label.text());
    return fits ? label.text() : u"cut: "_s + label.text();
}

// The figure of each total as the page shows it, in a table of where to find it and what it
// must read.
struct Total {
    const char *name;
    std::function<QString(BudgetPageHarness &)> shown;
    qint64 expected;
    // The month summary is one row of equal cells that cuts a figure with an ellipsis when its
    // cell is too narrow: cut visibly, never short of digits without a sign.
    bool cutWithEllipsisWhenNarrow = false;
};

// Whether `shown` is `expected`, or its start followed by an ellipsis where that is allowed.
bool showsWhole(const QString &shown, const QString &expected, bool ellipsisAllowed)
{
    if (shown == expected)
        return true;
    return ellipsisAllowed && shown.endsWith(u"…"_s) && shown.size() > 1 && expected.startsWith(shown.chopped(1));
}

QString summaryValue(BudgetPageHarness &harness, const QString &label)
{
    for (SummaryStripCell *cell : harness.find<SummaryStrip>(u"budget-summary"_s)->cells())
        if (cell->labelText()->text() == label)
            return shownText(*cell->valueText());
    return u"no cell "_s + label;
}

// A category row's total: its text when the row's column is wide enough for it.
QString categoryValue(BudgetPageHarness &harness, const QString &section, const QString &name, bool year)
{
    const auto *found = harness.find<BudgetCategorySection>(section);
    for (const BudgetCategoryRowData &row : found->shownRows()) {
        if (row.name != name)
            continue;
        const QString text = formatBudgetMinorUnits(year ? row.yearMinor : row.monthMinor);
        const QFontMetrics figures(budgetCategoryFigureFont(found->rows()->font()));
        return figures.horizontalAdvance(text) <= found->amountWidth() ? text : u"cut: "_s + text;
    }
    return u"no row "_s + name;
}

// Every total of the page at the largest amounts the program takes, seven entries of the
// largest amount at a time: each shows every digit, wide and narrow; only the month summary's
// cells, narrow, may cut theirs, and then with an ellipsis.
TEST(BudgetPageLargestAmounts, EveryTotalShowsEveryDigit)
{
    BudgetPageHarness harness;
    const Instant day = Instant::local(2025, 5, 12);
    const Instant february = Instant::local(2025, 2, 10);
    harness.entry(u"Maaş"_s, kMax, BudgetEntryType::income, u"İş"_s, Instant::local(2025, 5, 3));
    for (int i = 0; i < 7; ++i) {
        if (i < 6)
            harness.entry(u"Prim"_s, kMax, BudgetEntryType::income, u"İş"_s, february);
        harness.entry(u"Gider"_s, kMax, BudgetEntryType::expense, {}, day);
        harness.entry(u"Eski gider"_s, kMax, BudgetEntryType::expense, {}, february);
    }
    for (int i = 0; i < 3; ++i)
        harness.subscription(u"Abonelik %1"_s.arg(i), kMax, SubscriptionBillingCycle::monthly);
    harness.start(QSize(1400, 1500), std::nullopt, day);

    const Total totals[] = {
        {"month balance", [](BudgetPageHarness &h) { return summaryValue(h, u"Bakiye"_s); }, -6 * kMax, true},
        {"month income", [](BudgetPageHarness &h) { return summaryValue(h, u"Gelir"_s); }, kMax, true},
        {"month expense", [](BudgetPageHarness &h) { return summaryValue(h, u"Gider"_s); }, 7 * kMax, true},
        {"all-time balance", [](BudgetPageHarness &h) { return shownText(*h.find<QLabel>(u"budget-all-time-value"_s)); },
         -7 * kMax},
        {"uncategorised, month",
         [](BudgetPageHarness &h) { return categoryValue(h, u"budget-category-expense"_s, u"Kategorisiz"_s, false); },
         7 * kMax},
        {"uncategorised, year",
         [](BudgetPageHarness &h) { return categoryValue(h, u"budget-category-expense"_s, u"Kategorisiz"_s, true); },
         14 * kMax},
        {"income category, month",
         [](BudgetPageHarness &h) { return categoryValue(h, u"budget-category-income"_s, u"İş"_s, false); }, kMax},
        {"income category, year",
         [](BudgetPageHarness &h) { return categoryValue(h, u"budget-category-income"_s, u"İş"_s, true); }, 7 * kMax},
        {"subscriptions' monthly load",
         [](BudgetPageHarness &h) { return shownText(*h.find<QLabel>(u"budget-subscriptions-load"_s)); }, 3 * kMax},
    };
    for (const int width : {1400, 700}) {
        harness.window->resize(width, 1500);
        testing::settle();
        for (const Total &total : totals) {
            SCOPED_TRACE(std::string(total.name) + " at " + std::to_string(width));
            const QString shown = total.shown(harness);
            const QString expected = formatBudgetMinorUnits(total.expected);
            EXPECT_TRUE(showsWhole(shown, expected, width < 1400 && total.cutWithEllipsisWhenNarrow))
                << shown.toStdString() << " for " << expected.toStdString();
        }
        EXPECT_TRUE(testing::saveScreenshot(*harness.window, u"budget-page-largest-amounts-%1"_s.arg(width)));
    }
}

} // namespace
} // namespace orvel::budget_page_fixture
