/*
 * Checks that the overview dialog searches, lists headings and counts words over several live
 * editor columns, and that it returns a target which still fits the document. The fixture keeps
 * two controllers, and the dialog receives plain pointers to them, so a test that wants other
 * content replaces a controller before open(). Queries and mode changes go through the dialog's
 * own widgets, followed by a turn of the event loop, and the rows and labels are then read back.
 * Chosen hits gather in the results.
 */
#include "features/shared/document/dialogs/creator_document_overview_dialog.h"

#include "data/repositories/document_recovery_fixture.h"
#include "features/shared/recovery/recovery_entry_list.h"
#include "features/shared/recovery/recovery_dialog_window.h"
#include "qstring_printing.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

const QString kOverviewResults = u"creator-document-overview-results"_s;

// Builds one line of a column. A heading of 0 leaves the default text format, and the fixed
// creation time keeps runs identical.
CreatorIdeaDocumentBlock block(const QString &title, int heading = 0, std::optional<DocumentTable> table = std::nullopt)
{
    CreatorIdeaDocumentBlock value;
    value.title = title;
    value.createdAt = Instant::utc(2024, 3, 1, 9);
    if (heading > 0)
        value.textFormat = DocumentTextFormat(heading);
    value.table = std::move(table);
    return value;
}

// "Belgede bul" over two live columns: the stored idea of a real file as its editor loads it,
// and a second column with headings, one of them in a table cell.
class CreatorDocumentOverviewDialogTest : public testing::DocumentRecoveryTest {
protected:
    void SetUp() override
    {
        DocumentRecoveryTest::SetUp();
        first = EditorDocumentController::fromTasks(storedTasks());
        // A table of a single cell whose text is itself a level 2 heading, so that search, heading
        // list and word count all have to look inside tables.
        const DocumentTable table(u"t1"_s, {u"k1"_s},
                                  {DocumentTableRow(u"r1"_s, {DocumentTableCell(u"c1"_s, u"Kurgu notu"_s,
                                                                                 DocumentTextFormat(2))})});
        second = std::make_unique<EditorDocumentController>(QList<CreatorIdeaDocumentBlock>{
            block(u"Plan"_s, 1), block(u"Kurgu ve çekim"_s), block(u"Tablo"_s, 0, table), block(u"Ek"_s, 2)});
    }
    void TearDown() override
    {
        // The dialog points at the controllers and belongs to this window, so it goes before the
        // base fixture is taken down.
        window.reset();
        DocumentRecoveryTest::TearDown();
    }
    void open()
    {
        // The window before goes first, so that its theme scope ends before the next one begins.
        window.reset();
        window = std::make_unique<testing::RecoveryDialogWindow>(900, 760);
        window->dialog = showCreatorDocumentOverviewDialog(
            &window->page.page, {{0, first.get()}, {1, second.get()}}, available,
            [this](std::optional<CreatorOverviewTarget> target) { results.push_back(std::move(target)); });
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window->dialog));
    }
    // Presses a mode button by its position among the group's children: 1 lists headings, 2 shows
    // counts.
    void mode(int id)
    {
        auto *modes = window->find(u"creator-document-overview-mode"_s);
        modes->findChildren<QPushButton *>()[id]->click();
        QApplication::processEvents();
    }
    QString text(const QString &key) const { return window->find<QLabel>(key)->text(); }
    void type(const QString &query)
    {
        window->find<QLineEdit>(u"creator-document-overview-query"_s)->setText(query);
        // Lets the result list catch up with the new query before a test reads it.
        QApplication::processEvents();
    }

    std::unique_ptr<EditorDocumentController> first, second;
    std::shared_ptr<CreatorRecoveryAvailability> available = std::make_shared<CreatorRecoveryAvailability>();
    std::unique_ptr<testing::RecoveryDialogWindow> window;
    std::vector<std::optional<CreatorOverviewTarget>> results;
};

TEST_F(CreatorDocumentOverviewDialogTest, FindsAcrossColumnsAndReturnsTheChosenHit)
{
    open();
    // What is typed first goes into the query.
    EXPECT_EQ(window->dialog->focusWidget(), window->find<QLineEdit>(u"creator-document-overview-query"_s));
    EXPECT_EQ(text(u"creator-document-overview-result-count"_s), u"Aranacak metni yazın."_s);
    type(u"kurgu"_s);
    // One hit in the first column and two in the second, "Kurgu ve çekim" and the table cell
    // "Kurgu notu".
    EXPECT_EQ(text(u"creator-document-overview-result-count"_s), u"3 sonuç · Tüm sütunlar (2)"_s);
    const QStringList rows = window->rows(kOverviewResults);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0], u"«Kurgu»\n1. sütun"_s);
    EXPECT_EQ(rows[2], u"«Kurgu» notu\n2. sütun · Tablo hücresi"_s);
    window->screenshot(u"creator-document-overview-search"_s);

    // The hits are all spelled with a capital K, so the lower-case query finds none once case
    // counts.
    window->find<QCheckBox>(u"creator-document-overview-case"_s)->setChecked(true);
    type(u"kurgu"_s);
    EXPECT_EQ(text(u"creator-document-overview-result-count"_s), u"0 sonuç · Tüm sütunlar (2)"_s);
    window->find<QCheckBox>(u"creator-document-overview-case"_s)->setChecked(false);
    // A query with a line break is reported as an error instead of being searched for.
    type(u"a\nb"_s);
    EXPECT_TRUE(window->has(u"creator-document-overview-query-error"_s));
    // Narrows the search to the one line "Kurgu ve çekim", so result 0 is known to lie in the
    // second column.
    type(u"Kurgu ve"_s);
    window->clickRow(kOverviewResults, u"creator-document-overview-result-0"_s, RecoveryEntryList::kKeyRole);
    ASSERT_EQ(results.size(), 1u);
    ASSERT_TRUE(results[0]);
    // Column indexes count from zero, while the row labels count from one.
    EXPECT_EQ(results[0]->columnIndex, 1);
    EXPECT_EQ(results[0]->resolve(*second)->baseOffset, 5) << "after \"Plan\\n\"";
}

TEST_F(CreatorDocumentOverviewDialogTest, AHitEditedAfterTheSearchIsNotReturnedAndTheListFollowsTheEdit)
{
    open();
    type(u"Giriş"_s);
    ASSERT_EQ(window->rows(kOverviewResults).size(), 1);
    // The edit goes straight to the controller, behind the open dialog, to show that the dialog
    // follows changes made in the editor.
    first->setSelection(EditorTextSelection::collapsed(0));
    first->replaceSelection(u"Yeni "_s);
    QApplication::processEvents();
    // The list was rebuilt by the edit; a target of the old list is refused.
    ASSERT_EQ(window->rows(kOverviewResults), (QStringList{u"Yeni «Giriş»\n1. sütun"_s}));
    // Built without the dialog, which would have refreshed its own list; this snapshot keeps a
    // match from before the next edit.
    const CreatorOverviewData stale = CreatorOverviewData::fromColumns({{0, first.get()}}, false, std::nullopt, u"Giriş"_s);
    first->setSelection(EditorTextSelection::collapsed(0));
    first->replaceSelection(u"X"_s);
    // Inserting "X" at the start moves the text the match was found in, so the match has to be
    // seen as out of date.
    EXPECT_FALSE(stale.matches[0].isCurrent(*first));
    EXPECT_FALSE(stale.matches[0].isCurrent(*second)) << "another column's controller";

    // Once recovery becomes unavailable, the open dialog swaps its results for a notice, and no
    // target is returned.
    available->set(false);
    EXPECT_TRUE(window->has(u"creator-document-overview-unavailable"_s));
    EXPECT_FALSE(window->has(kOverviewResults));
    EXPECT_TRUE(results.empty());
}

// Without case İ pairs with i and I with ı, and each hit shows the very characters it found.
TEST_F(CreatorDocumentOverviewDialogTest, FindsTurkishCapitalsWithoutCase)
{
    // Replaced before open(), since the dialog is given the controller's address at that moment.
    second = std::make_unique<EditorDocumentController>(
        QList<CreatorIdeaDocumentBlock>{block(u"Birinci"_s), block(u"Ön İĞÜŞÖÇ"_s), block(u"ığüşöç ve ILIK"_s)});
    open();
    struct Case {
        QString query;
        QStringList rows;
    };
    const Case cases[] = {
        {u"BİRİNCİ"_s, {u"«Birinci»\n2. sütun"_s}},
        {u"iğüşöç"_s, {u"Ön «İĞÜŞÖÇ»\n2. sütun"_s}},
        {u"IĞÜŞÖÇ"_s, {u"«ığüşöç» ve ILIK\n2. sütun"_s}},
        {u"ılık"_s, {u"ığüşöç ve «ILIK»\n2. sütun"_s}},
        {u"ilik"_s, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.query.toStdString());
        type(c.query);
        EXPECT_EQ(window->rows(kOverviewResults), c.rows);
    }
}

TEST_F(CreatorDocumentOverviewDialogTest, ListsHeadingsAndCountsPerColumn)
{
    open();
    mode(1);
    EXPECT_EQ(text(u"creator-document-overview-heading-count"_s), u"3 başlık · Tüm sütunlar (2)"_s);
    // Headings come in document order, with the table cell in its place between "Plan" and "Ek".
    // Level 2 is indented by three spaces, and the first column adds nothing because it has no
    // heading.
    EXPECT_EQ(window->rows(kOverviewResults),
              (QStringList{u"Plan\n2. sütun · Başlık 1"_s, u"   Kurgu notu\n2. sütun · Tablo hücresi · Başlık 2"_s,
                           u"   Ek\n2. sütun · Başlık 2"_s}));
    window->screenshot(u"creator-document-overview-headings"_s);
    mode(2);
    const QStringList counts = text(u"creator-document-overview-counts"_s).split(u'\n');
    // The first four lines are totals for all columns. Eleven words are three from the first
    // column and eight from the second: Plan 1, Kurgu ve çekim 3, Tablo 1, the cell 2, Ek 1.
    EXPECT_EQ(counts.mid(0, 4), (QStringList{u"Tüm sütunlar (2)"_s, u"11 kelime"_s, u"55 karakter (boşluklar dahil)"_s,
                                             u"47 karakter (boşluksuz)"_s}));
    EXPECT_TRUE(counts.contains(u"1. sütun: 3 kelime"_s));
    EXPECT_TRUE(counts.contains(u"2. sütun: 8 kelime"_s));
    // Qt emits activated() for a user's choice and not for setCurrentIndex(), so the test emits it
    // by hand and then sets the index. Entry 2 is the second column, after the entry for all
    // columns.
    window->find<QComboBox>(u"creator-document-overview-scope"_s)->activated(2);
    window->find<QComboBox>(u"creator-document-overview-scope"_s)->setCurrentIndex(2);
    QApplication::processEvents();
    const QStringList one = text(u"creator-document-overview-counts"_s).split(u'\n');
    EXPECT_EQ(one[0], u"2. sütun"_s);
    EXPECT_FALSE(one.contains(u"1. sütun: 3 kelime"_s)) << "one column in scope lists no columns";
    window->screenshot(u"creator-document-overview-counts"_s);
}

} // namespace
} // namespace orvel
