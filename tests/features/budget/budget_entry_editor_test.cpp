#include "budget_page_fixture.h"

#include "features/budget/budget_category_field.h"

#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>

using namespace Qt::StringLiterals;

namespace orvel::budget_page_fixture {
namespace {

QDialog *openEntryEditor(BudgetPageHarness &harness)
{
    harness.clickButton(u"budget-add"_s);
    return BudgetPageHarness::waitForDialog(u"budget-entry-editor"_s);
}

void fill(QDialog *editor, const QString &key, const QString &text)
{
    auto *field = editor->findChild<QLineEdit *>(key);
    ASSERT_TRUE(field) << key.toStdString();
    field->setText(text);
}

} // namespace

// What an amount field takes, through the editor the page opens: digits with "." or "," and at
// most two decimals, blanks and no-break spaces ignored; anything else, 0, and amounts whose
// minor units do not fit 64 bits are refused with "Geçerli bir tutar yazın." and nothing is saved.
TEST(BudgetEntryEditor, TakesTheAmountsOfTheMoneyFormatAndRefusesTheRest)
{
    struct AmountCase {
        const char16_t *text;
        std::optional<qint64> minor;
    };
    const AmountCase cases[] = {
        {u"12,5", 1250},
        {u"12.5", 1250},
        {u"12,", 1200},
        {u"1 000", 100000},
        {u"1\u00A0000,05", 100005},
        {u" 7 ", 700},
        {u"0", std::nullopt},
        {u"0,00", std::nullopt},
        {u"-5", std::nullopt},
        {u",5", std::nullopt},
        {u"12,345", std::nullopt},
        {u"1.234,56", std::nullopt},
        {u"abc", std::nullopt},
        {u"", std::nullopt},
        {u"92233720368547758,08", std::nullopt}, // one minor unit past the largest amount
        {u"99999999999999999999", std::nullopt},
    };
    BudgetPageHarness harness;
    harness.start();
    for (const AmountCase &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        QDialog *editor = openEntryEditor(harness);
        ASSERT_TRUE(editor);
        fill(editor, u"budget-entry-title"_s, u"Market"_s);
        fill(editor, u"budget-entry-amount"_s, text);
        editor->findChild<QPushButton *>(u"budget-entry-editor-save"_s)->click();
        testing::settle();
        if (!c.minor) {
            EXPECT_TRUE(editor->isVisible());
            EXPECT_EQ(BudgetPageHarness::editorError(editor), u"Geçerli bir tutar yazın."_s);
            editor->findChild<QPushButton *>(u"budget-entry-editor-cancel"_s)->click();
            testing::settle();
            continue;
        }
        EXPECT_FALSE(BudgetPageHarness::dialog(u"budget-entry-editor"_s));
        EXPECT_EQ(harness.files.value(u"SELECT amount_minor FROM budget_entries ORDER BY id DESC LIMIT 1"_s).toInteger(),
                  *c.minor);
        EXPECT_EQ(harness.message(), u"Gider kaydı eklendi."_s);
    }
    EXPECT_EQ(harness.files.count(u"SELECT COUNT(*) FROM budget_entries"_s), 6);
}

// A blank title is reported before a bad amount; the texts come back trimmed, the kind and the
// day as chosen; editing shows the stored amount in input form and keeps the entry's id.
TEST(BudgetEntryEditor, ChecksTheTitleFirstAndSavesTrimmedTextsOnTheEntry)
{
    BudgetPageHarness harness;
    const qint64 rent = harness.entry(u"Kira"_s, 1200, BudgetEntryType::expense, u"Ev"_s, Instant::local(2025, 1, 5));
    harness.start(QSize(1400, 900), std::nullopt, Instant::local(2025, 1, 5));

    QDialog *editor = openEntryEditor(harness);
    EXPECT_EQ(editor->findChild<QLabel *>(u"budget-entry-editor-heading"_s)->text(), u"Bütçeye kayıt ekle"_s);
    EXPECT_TRUE(editor->findChild<QPushButton *>(u"budget-entry-expense"_s)->isChecked());
    fill(editor, u"budget-entry-title"_s, u"   "_s);
    fill(editor, u"budget-entry-amount"_s, u"abc"_s);
    editor->findChild<QPushButton *>(u"budget-entry-editor-save"_s)->click();
    testing::settle();
    EXPECT_EQ(BudgetPageHarness::editorError(editor), u"Kayıt adı yazın."_s);

    editor->findChild<QPushButton *>(u"budget-entry-income"_s)->click();
    fill(editor, u"budget-entry-title"_s, u"  Maaş "_s);
    fill(editor, u"budget-entry-amount"_s, u"2500"_s);
    editor->findChild<BudgetCategoryField *>(u"budget-category-field"_s)->setText(u" İş  "_s);
    editor->findChild<QPlainTextEdit *>(u"budget-entry-note"_s)->setPlainText(u" ocak \n"_s);
    QTest::keyClick(editor->findChild<QLineEdit *>(u"budget-entry-title"_s), Qt::Key_Return);
    harness.settleData();
    const auto saved = harness.files.query(u"SELECT * FROM budget_entries WHERE title = 'Maaş'"_s);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved.front().value(u"entry_type"_s).toText(), u"income"_s);
    EXPECT_EQ(saved.front().value(u"category"_s).toText(), u"İş"_s);
    EXPECT_EQ(saved.front().value(u"note"_s).toText(), u"ocak"_s);
    EXPECT_EQ(harness.message(), u"Gelir kaydı eklendi."_s);

    // Editing: the tile opens the entry; its amount reads in input form.
    const int row = int(harness.keys(u"budget-entry-list"_s).indexOf(u"budget-entry-%1"_s.arg(rent)));
    ASSERT_GE(row, 0);
    FittedListView *list = harness.list(u"budget-entry-list"_s);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->rowRect(row).center());
    QDialog *edit = BudgetPageHarness::waitForDialog(u"budget-entry-editor"_s);
    EXPECT_EQ(edit->findChild<QLabel *>(u"budget-entry-editor-heading"_s)->text(), u"Bütçe kaydını düzenle"_s);
    EXPECT_EQ(edit->findChild<QLineEdit *>(u"budget-entry-amount"_s)->text(), u"12"_s);
    EXPECT_EQ(edit->findChild<QPushButton *>(u"budget-entry-date"_s)->text(), u"Tarih  05.01.2025"_s);
    fill(edit, u"budget-entry-amount"_s, u"12,5"_s);
    edit->findChild<QPushButton *>(u"budget-entry-editor-save"_s)->click();
    harness.settleData();
    EXPECT_EQ(harness.files.value(u"SELECT amount_minor FROM budget_entries WHERE id = ?"_s, {rent}).toInteger(), 1250);
    EXPECT_EQ(harness.message(), u"Bütçe kaydı güncellendi."_s);
}

// Regression: an editor opened before another window changed the entry saved its stale amount
// over the other one's ("Bütçe kaydı güncellendi."). The editor now writes only what it changed;
// a field both changed is refused with the reason.
TEST(BudgetEntryEditor, AnEditorOpenedBeforeAnotherWindowsChangeKeepsThatChange)
{
    BudgetPageHarness harness;
    const qint64 rent = harness.entry(u"Kira"_s, 1200, BudgetEntryType::expense, u"Ev"_s, Instant::local(2025, 1, 5));
    harness.start(QSize(1400, 900), std::nullopt, Instant::local(2025, 1, 5));
    const auto openRent = [&] {
        const int row = int(harness.keys(u"budget-entry-list"_s).indexOf(u"budget-entry-%1"_s.arg(rent)));
        FittedListView *list = harness.list(u"budget-entry-list"_s);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->rowRect(row).center());
        return BudgetPageHarness::waitForDialog(u"budget-entry-editor"_s);
    };

    QDialog *editor = openRent();
    ASSERT_TRUE(editor);
    harness.files.execute(u"UPDATE budget_entries SET amount_minor = 150000 WHERE id = ?"_s, {rent});
    editor->findChild<QPlainTextEdit *>(u"budget-entry-note"_s)->setPlainText(u"ocak kirası"_s);
    editor->findChild<QPushButton *>(u"budget-entry-editor-save"_s)->click();
    harness.settleData();
    EXPECT_EQ(harness.message(), u"Bütçe kaydı güncellendi."_s);
    const SqlRow stored = harness.files.query(u"SELECT * FROM budget_entries WHERE id = ?"_s, {rent}).front();
    EXPECT_EQ(stored.integer(u"amount_minor"_s), 150000);
    EXPECT_EQ(stored.text(u"note"_s), u"ocak kirası"_s);

    editor = openRent();
    ASSERT_TRUE(editor);
    harness.files.execute(u"UPDATE budget_entries SET title = 'Ev kirası' WHERE id = ?"_s, {rent});
    fill(editor, u"budget-entry-title"_s, u"Daire kirası"_s);
    editor->findChild<QPushButton *>(u"budget-entry-editor-save"_s)->click();
    harness.settleData();
    EXPECT_TRUE(harness.message().contains(u"Bütçe kaydı başka yerde değişti. Güncel kaydı yeniden açın."_s))
        << harness.message().toStdString();
    EXPECT_EQ(harness.files.value(u"SELECT title FROM budget_entries WHERE id = ?"_s, {rent}).toText(), u"Ev kirası"_s);
}

// The category field offers at most eight known names that hold the typed text anywhere, in
// any case but by the plain Unicode rule; a pick replaces the text and leaves the cursor at
// its end.
TEST(BudgetCategoryField, NarrowsTheKnownNamesAndTakesAPick)
{
    BudgetPageHarness harness;
    for (const char16_t *name : {u"Ev", u"Eğitim", u"İnternet", u"Kira", u"Market", u"Ulaşım", u"Sağlık", u"Spor",
                                 u"Yazılım", u"Hediye"})
        harness.entry(QString::fromUtf16(name), 100, BudgetEntryType::expense, QString::fromUtf16(name));
    harness.start();
    QDialog *editor = openEntryEditor(harness);
    auto *field = editor->findChild<BudgetCategoryField *>(u"budget-category-field"_s);
    ASSERT_TRUE(field->findChild<QAction *>(u"budget-category-arrow"_s));
    field->setFocus();
    testing::settle();
    EXPECT_EQ(field->shownOptions().size(), 8u) << "the first eight when nothing is typed";

    struct QueryCase {
        const char16_t *typed;
        std::vector<QString> shown;
    };
    const QueryCase cases[] = {
        {u"  ar ", {u"Market"_s}},
        {u"İ", {u"İnternet"_s}},
        {u"internet", {}}, // "İ" lower-cases to "i" and a combining dot
        {u"YAZ", {u"Yazılım"_s}},
        {u"zz", {}},
    };
    for (const QueryCase &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.typed).toStdString());
        field->clear();
        // Typed as an edit (QTest types ASCII keys only).
        field->insert(QString::fromUtf16(c.typed));
        testing::settle();
        EXPECT_EQ(field->shownOptions(), c.shown);
    }
    field->clear();
    QTest::keyClicks(field, u"mar"_s);
    QListWidget *options = field->optionsList();
    QTest::mouseClick(options->viewport(), Qt::LeftButton, {}, options->visualItemRect(options->item(0)).center());
    EXPECT_EQ(field->text(), u"Market"_s);
    EXPECT_EQ(field->cursorPosition(), 6);
}

} // namespace orvel::budget_page_fixture
