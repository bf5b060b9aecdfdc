/*
 * Tests the subscription dialog from opening to stored row, once for adding and once for editing.
 * Each test opens the dialog through the page, works its fields by object name and saves. It then
 * reads the budget_subscriptions table and the page's message to see what the save did. A refused
 * save leaves the dialog open with an error, so one dialog can serve several attempts.
 */
#include "budget_page_fixture.h"

#include <QCheckBox>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace orvel::budget_page_fixture {
namespace {

// Clicks save and lets the pending events run, which is enough to see a refusal. It doesn't wait
// for the page's data, so a caller expecting the save to go through calls settleData() afterwards.
void pressSave(QDialog *editor)
{
    editor->findChild<QPushButton *>(u"budget-subscription-editor-save"_s)->click();
    testing::settle();
}

} // namespace

// A new subscription starts monthly, active and with the focus in its name; the name is
// checked before the amount, and an amount follows the money format of the entry editor.
TEST(BudgetSubscriptionEditor, ChecksTheNameFirstAndAddsAMonthlyActiveSubscription)
{
    BudgetPageHarness harness;
    harness.start();
    harness.clickButton(u"budget-subscription-add"_s);
    QDialog *editor = BudgetPageHarness::waitForDialog(u"budget-subscription-editor"_s);
    ASSERT_TRUE(editor);
    auto *name = editor->findChild<QLineEdit *>(u"budget-subscription-name"_s);
    auto *amount = editor->findChild<QLineEdit *>(u"budget-subscription-amount"_s);
    EXPECT_EQ(editor->findChild<QLabel *>(u"budget-subscription-editor-heading"_s)->text(), u"Abonelik ekle"_s);
    EXPECT_TRUE(editor->findChild<QPushButton *>(u"budget-subscription-monthly"_s)->isChecked());
    EXPECT_TRUE(editor->findChild<QCheckBox *>(u"budget-subscription-active"_s)->isChecked());
    EXPECT_TRUE(name->hasFocus());

    struct SaveCase {
        const char16_t *name;
        const char16_t *amount;
        const char16_t *error;
    };
    // In the first case both fields are wrong and the error is about the name, which shows the
    // order of the checks. The other two have a good name and an amount that is zero or no number;
    // both get the same error.
    const SaveCase refused[] = {
        {u"   ", u"abc", u"Abonelik adı yazın."},
        {u"Müzik", u"0", u"Geçerli bir tutar yazın."},
        {u"Müzik", u"abc", u"Geçerli bir tutar yazın."},
    };
    for (const SaveCase &c : refused) {
        SCOPED_TRACE(QString::fromUtf16(c.amount).toStdString());
        name->setText(QString::fromUtf16(c.name));
        amount->setText(QString::fromUtf16(c.amount));
        pressSave(editor);
        // The dialog has to stay open after a refusal, as the next case fills in the same fields
        // again.
        EXPECT_TRUE(editor->isVisible());
        EXPECT_EQ(BudgetPageHarness::editorError(editor), QString::fromUtf16(c.error));
    }
    // Counted after all the refusals, so that none of them can have left a row behind.
    EXPECT_EQ(harness.files.count(u"SELECT COUNT(*) FROM budget_subscriptions"_s), 0);

    amount->setText(u"9,99"_s);
    name->setText(u" Müzik "_s);
    // Saves with Return from the name field instead of the button. The blanks around the name are
    // dropped on the way, and 9,99 with a comma is stored as 999.
    QTest::keyClick(name, Qt::Key_Return);
    harness.settleData();
    const auto stored = harness.files.query(u"SELECT * FROM budget_subscriptions"_s);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored.front().value(u"name"_s).toText(), u"Müzik"_s);
    EXPECT_EQ(stored.front().value(u"amount_minor"_s).toInteger(), 999);
    EXPECT_EQ(stored.front().value(u"billing_cycle"_s).toText(), u"monthly"_s);
    EXPECT_EQ(stored.front().value(u"is_active"_s).toInteger(), 1);
    EXPECT_EQ(harness.message(), u"Abonelik eklendi."_s);
}

// An inactive yearly subscription opens as it is stored, and saved unchanged stays so.
TEST(BudgetSubscriptionEditor, EditsAnInactiveYearlySubscriptionAsItIsStored)
{
    BudgetPageHarness harness;
    // Differs from the starting values of a new subscription in cycle and active state, so a
    // dialog that fell back to those would be noticed.
    const qint64 id = harness.subscription(u"Alan adı"_s, 1250, SubscriptionBillingCycle::yearly, false, u"Yazılım"_s,
                                           Instant::local(2025, 1, 5));
    harness.start();
    FittedListView *tiles = harness.list(u"budget-subscription-list"_s);
    ASSERT_TRUE(tiles);
    QTest::mouseClick(tiles->viewport(), Qt::LeftButton, {}, tiles->rowRect(0).center());
    QDialog *editor = BudgetPageHarness::waitForDialog(u"budget-subscription-editor"_s);
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->findChild<QLabel *>(u"budget-subscription-editor-heading"_s)->text(), u"Aboneliği düzenle"_s);
    EXPECT_TRUE(editor->findChild<QPushButton *>(u"budget-subscription-yearly"_s)->isChecked());
    EXPECT_FALSE(editor->findChild<QCheckBox *>(u"budget-subscription-active"_s)->isChecked());
    // The field writes the amount with a point and no currency sign, 1250 as 12.50, unlike the
    // tiles, which use a comma.
    EXPECT_EQ(editor->findChild<QLineEdit *>(u"budget-subscription-amount"_s)->text(), u"12.50"_s);
    EXPECT_EQ(editor->findChild<QPushButton *>(u"budget-subscription-next"_s)->text(), u"Sonraki ödeme  05.01.2025"_s);
    // Unlike adding, editing doesn't put the focus in the name.
    EXPECT_FALSE(editor->findChild<QLineEdit *>(u"budget-subscription-name"_s)->hasFocus());

    // Nothing was touched, so this checks the way there and back: the text 12.50 has to be read as
    // 1250 again, and cycle, active state and category have to come back from their widgets as
    // they were.
    pressSave(editor);
    harness.settleData();
    const auto stored = harness.files.query(u"SELECT * FROM budget_subscriptions WHERE id = ?"_s, {id});
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored.front().value(u"billing_cycle"_s).toText(), u"yearly"_s);
    EXPECT_EQ(stored.front().value(u"is_active"_s).toInteger(), 0);
    EXPECT_EQ(stored.front().value(u"amount_minor"_s).toInteger(), 1250);
    EXPECT_EQ(stored.front().value(u"category"_s).toText(), u"Yazılım"_s);
    EXPECT_EQ(harness.message(), u"Abonelik güncellendi."_s);
}

} // namespace orvel::budget_page_fixture
