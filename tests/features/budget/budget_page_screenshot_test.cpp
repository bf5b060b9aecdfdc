/*
 * Saves pictures of the budget page at two widths and of its entry editor showing an error. The
 * tests check only that each picture could be saved; nothing here compares its contents. The
 * seeded rows are chosen for variety: both entry types, a shared category, monthly and yearly
 * subscriptions and an inactive one.
 */
#include "budget_page_fixture.h"

using namespace Qt::StringLiterals;

namespace orvel::budget_page_fixture {

TEST(BudgetPageScreenshots, WideNarrowAndWithTheEntryEditorOpen)
{
    BudgetPageHarness harness;
    const Instant day = Instant::local(2025, 5, 12);
    harness.entry(u"Maaş"_s, 4500000, BudgetEntryType::income, u"İş"_s, Instant::local(2025, 5, 1));
    harness.entry(u"Kira"_s, 1800000, BudgetEntryType::expense, u"Ev"_s, Instant::local(2025, 5, 3));
    harness.entry(u"Market"_s, 245075, BudgetEntryType::expense, u"Market"_s, day);
    harness.entry(u"Elektrik faturası"_s, 89990, BudgetEntryType::expense, u"Ev"_s, day);
    // Dated in April, outside the May that the page is opened on.
    harness.entry(u"Serbest iş"_s, 750000, BudgetEntryType::income, u"İş"_s, Instant::local(2025, 4, 20));
    harness.subscription(u"Müzik"_s, 5999, SubscriptionBillingCycle::monthly, true, u"Eğlence"_s);
    harness.subscription(u"Alan adı"_s, 45000, SubscriptionBillingCycle::yearly, true, u"Yazılım"_s);
    harness.subscription(u"Eski bulut"_s, 12900, SubscriptionBillingCycle::monthly, false);
    harness.start(QSize(1400, 1300), u"budget-3"_s, day);
    testing::settle();
    EXPECT_TRUE(testing::saveScreenshot(*harness.window, u"budget-page-wide"_s));

    harness.window->resize(700, 1500);
    testing::settle();
    EXPECT_TRUE(testing::saveScreenshot(*harness.window, u"budget-page-narrow"_s));

    harness.window->resize(1400, 1300);
    harness.clickButton(u"budget-add"_s);
    QDialog *editor = BudgetPageHarness::waitForDialog(u"budget-entry-editor"_s);
    ASSERT_TRUE(editor);
    editor->findChild<QLineEdit *>(u"budget-entry-title"_s)->setText(u"Market"_s);
    // The trailing "x" makes the amount invalid, so saving is refused and the editor stays open
    // with its error line for the picture.
    editor->findChild<QLineEdit *>(u"budget-entry-amount"_s)->setText(u"12,5x"_s);
    editor->findChild<QPushButton *>(u"budget-entry-editor-save"_s)->click();
    editor->findChild<QLineEdit *>(u"budget-category-field"_s)->setFocus();
    testing::settle();
    EXPECT_TRUE(testing::saveScreenshot(*editor, u"budget-entry-editor"_s));
    // Closes the editor without saving.
    editor->reject();
}

} // namespace orvel::budget_page_fixture
