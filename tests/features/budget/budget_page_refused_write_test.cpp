/*
 * Makes the database refuse one update and follows the error to the two places it may reach, the
 * snack bar and the failure log. The category is renamed through the page's own dialog, so the
 * refusal passes through the same path as a user's change, and the stored row is read last to show
 * that it kept its old value.
 */
#include "budget_page_fixture.h"

#include "application/common/store_failure_log.h"
#include "application/common/command_executor.h"
#include "features/budget/budget_category_section.h"

#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace orvel::budget_page_fixture {
namespace {

// A trigger's own text once reached the snack bar as it was: the page says in Turkish that the
// database refused the write, and the trigger's text goes to the failure log.
TEST(BudgetPage, AWriteTheDatabaseRefusesIsToldInTurkishAndItsTextIsLogged)
{
    QStringList logged;
    StoreFailureLog::setSink([&](const std::exception_ptr &error) { logged << errorTextForm(error); });
    BudgetPageHarness harness;
    const Instant day = Instant::local(2025, 2, 10);
    harness.entry(u"Süt"_s, 500, BudgetEntryType::expense, u"market"_s, day);
    // Fires on updates only, so the entry above could still be inserted. ABORT undoes the refused
    // statement.
    harness.files.execute(u"CREATE TEMP TRIGGER refuse_update BEFORE UPDATE ON budget_entries "
                          "BEGIN SELECT RAISE(ABORT, 'budget row locked'); END"_s);
    harness.start(QSize(1400, 900), std::nullopt, day);
    auto *expense = harness.find<BudgetCategorySection>(u"budget-category-expense"_s);
    ASSERT_TRUE(expense);
    FittedListView *rows = expense->rows();
    // The only expense category is "market", so its row is 0.
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->buttonRect(0, 0).center());
    QDialog *dialog = BudgetPageHarness::waitForDialog(u"budget-category-rename"_s);
    ASSERT_TRUE(dialog);
    dialog->findChild<QLineEdit *>(u"budget-category-rename-field"_s)->setText(u"Market"_s);
    dialog->findChild<QPushButton *>(u"budget-category-rename-save"_s)->click();
    harness.settleData();
    // The sink writes to the local `logged`, so it is removed before the ASSERT below can end the
    // test.
    StoreFailureLog::setSink({});

    EXPECT_TRUE(harness.message().contains(u"Veritabanı bu değişikliği kabul etmedi"_s)) << harness.message().toStdString();
    EXPECT_FALSE(harness.message().contains(u"budget row locked"_s)) << harness.message().toStdString();
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged[0].contains(u"budget row locked"_s)) << logged[0].toStdString();
    EXPECT_EQ(harness.files.value(u"SELECT category FROM budget_entries"_s).toText(), u"market"_s);
}

} // namespace
} // namespace orvel::budget_page_fixture
