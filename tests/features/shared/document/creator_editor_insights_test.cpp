/*
 * Drives the bar that shows a column's word count and its headings, together with the metrics
 * cache that supplies the counts, over small in-memory controllers. Edits and selections go
 * straight to the controller, and the tests then read the button text, the open dialog or the
 * recorded jumps. One test holds the worker's job and answer back, so that edits land between the
 * counting and its arrival. The cache tests use a full count by editorDocumentMetrics as the
 * reference for what the cache returns. The cache is a single shared instance, so the tests tell
 * counts apart by controller.
 */
#include "features/shared/document/creator_editor_insights.h"

#include "editor/controller/editor_document_controller.h"
#include "editor/controller/editor_test_support.h"
#include "features/shared/document/creator_editor_metrics_cache.h"
#include "features/shared/recovery/recovery_dialog_window.h"
#include "qstring_printing.h"

#include <QLabel>
#include <QListWidget>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using editor_test::controllerOf;


// The block starts as a plain paragraph and only its text format is replaced, so a heading here is
// a paragraph with a level. The title may be blank; the headings list has to cope with that.
CreatorIdeaDocumentBlock heading(const QString &title, int level)
{
    CreatorIdeaDocumentBlock block = editor_test::paragraph(title);
    block.textFormat = DocumentTextFormat(level);
    return block;
}

// The bar over a column of a heading, two paragraphs, a blank level-3 heading and a level-2 one.
struct InsightsPage {
    // The five rows join to 37 characters: 5 + 10 + 8 + 3 + 7, plus four line breaks. Their words
    // are 1 + 3 + 2 + 0 + 1 = 7, since the blank heading adds characters but no word.
    InsightsPage()
        : controller(controllerOf({heading(u"Giriş"_s, 1), editor_test::paragraph(u"bir iki üç"_s), editor_test::paragraph(u"dört beş"_s),
                                   heading(u"   "_s, 3), heading(u"Kapanış"_s, 2)}))
    {
        // The jump callback only records the row key, so a test can see which row was asked for,
        // and that nothing was asked, without an editor behind the bar.
        bar = new CreatorEditorInsights(*controller, u"1. sütun"_s, [this](int rowKey) { jumps << rowKey; });
        window.page.add(bar);
        window.page.show(600);
    }
    QString countsText() const { return bar->findChild<QToolButton *>(u"creator-open-counts"_s)->text(); }
    // Clicks the named button and stores the dialog that comes up in the window helper, whose
    // lookups and clicks the tests use next. The check is an EXPECT because an ASSERT returns
    // without a value and can't be used in a function that returns a pointer.
    QDialog *open(const QString &button, const QString &name)
    {
        QTest::mouseClick(bar->findChild<QToolButton *>(button), Qt::LeftButton);
        window.dialog = window.over(name);
        EXPECT_TRUE(window.dialog && QTest::qWaitForWindowExposed(window.dialog)) << name.toStdString();
        return window.dialog;
    }

    // Declared before the window, so it is destroyed after it and the widgets never outlive the
    // document they show.
    std::unique_ptr<EditorDocumentController> controller;
    testing::RecoveryDialogWindow window{900, 700};
    CreatorEditorInsights *bar;
    QList<int> jumps;
};

TEST(CreatorEditorInsights, CountsTheColumnOrTheSelectionLive)
{
    InsightsPage f;
    EXPECT_EQ(f.countsText(), u"1. sütun · 7 kelime"_s);
    EXPECT_EQ(f.bar->findChild<QToolButton *>(u"creator-open-counts"_s)->toolTip(),
              u"Kelime ve karakter sayısı · 1. sütun"_s);
    // "Giriş" takes offsets 0 to 4 and its line break 5, so the second row starts at 6 and the
    // seven characters of "bir iki" end at 13.
    f.controller->setSelection(EditorTextSelection::range(6, 13)); // "bir iki"
    EXPECT_EQ(f.countsText(), u"Seçim · 2 kelime"_s);

    f.open(u"creator-open-counts"_s, u"creator-counts-dialog"_s);
    auto *text = f.window.find<QLabel>(u"creator-counts-text"_s);
    // Line breaks count as characters with spaces: 37 for the column, and 27 once the four breaks
    // and six spaces are gone. The selection has 7 characters with its one space and 6 without.
    EXPECT_EQ(text->text(), u"1. sütun\n7 kelime\n37 karakter (boşluklar dahil)\n27 karakter (boşluksuz)\n\n"
                            u"Seçili metin\n2 kelime\n7 karakter (boşluklar dahil)\n6 karakter (boşluksuz)\n"_s);
    f.window.screenshot(u"creator_editor_counts_dialog"_s);
    f.controller->setSelection(EditorTextSelection::collapsed(0));
    EXPECT_FALSE(text->text().contains(u"Seçili metin"_s)) << "the open dialog follows the selection";
    // The caret is at 0, so the first row becomes "yeni Giriş" and the column goes from 7 words to
    // 8. The dialog is still open and has to show this without being reopened.
    f.controller->replaceSelection(u"yeni "_s);
    EXPECT_TRUE(text->text().startsWith(u"1. sütun\n8 kelime\n"_s));
    f.window.click(u"creator-counts-dialog-close"_s);
    EXPECT_TRUE(f.window.closed());
    EXPECT_EQ(f.countsText(), u"1. sütun · 8 kelime"_s);
}

TEST(CreatorEditorInsights, ListsTheHeadingsAndJumpsToTheChosenOne)
{
    InsightsPage f;
    f.open(u"creator-open-headings"_s, u"creator-headings-dialog"_s);
    auto *list = f.window.find<QListWidget>(u"creator-headings-list"_s);
    // The blank level-3 heading is not dropped: it is listed under a substitute title, so it can
    // still be jumped to.
    EXPECT_EQ(f.window.rows(u"creator-headings-list"_s), (QStringList{u"Giriş"_s, u"Adsız başlık"_s, u"Kapanış"_s}));
    // The number in each key is the row key. The paragraphs in rows 2 and 3 leave a gap, which
    // shows that headings are not numbered by their place in the list.
    const QStringList keys = f.window.rows(u"creator-headings-list"_s, Qt::UserRole + 3);
    EXPECT_EQ(keys, (QStringList{u"creator-heading-1"_s, u"creator-heading-4"_s, u"creator-heading-5"_s}));
    EXPECT_EQ(list->item(1)->data(Qt::UserRole + 1).toInt(), 3);
    f.window.screenshot(u"creator_editor_headings_dialog"_s);
    f.window.clickRow(u"creator-headings-list"_s, u"creator-heading-5"_s, Qt::UserRole + 3);
    EXPECT_TRUE(f.window.closed());
    EXPECT_EQ(f.jumps, QList<int>{5});

    f.open(u"creator-open-headings"_s, u"creator-headings-dialog"_s);
    f.window.click(u"creator-headings-dialog-close"_s);
    EXPECT_EQ(f.jumps, QList<int>{5}) << "Kapat moves nothing";

    // A heading chosen after the editor was handed another controller moves nothing.
    auto other = controllerOf({heading(u"Başka"_s, 1)});
    f.open(u"creator-open-headings"_s, u"creator-headings-dialog"_s);
    f.bar->setController(*other);
    // The click names row 1 of the first controller. If the bar did not notice the swap, jumps
    // would become 5, 1 and the new document would be moved by a key from the old one.
    f.window.clickRow(u"creator-headings-list"_s, u"creator-heading-1"_s, Qt::UserRole + 3);
    EXPECT_EQ(f.jumps, QList<int>{5});
    // Locals are destroyed in reverse order, so `other` ends while the page and its bar still
    // exist. Giving the bar its first controller back keeps it from pointing at a destroyed one.
    f.bar->setController(*f.controller); // `other` goes first
}

TEST(CreatorEditorInsights, AColumnWithoutHeadingsShowsTheHint)
{
    auto controller = controllerOf({editor_test::paragraph(u"düz metin"_s)});
    testing::RecoveryDialogWindow window(900, 700);
    auto *insights = new CreatorEditorInsights(*controller, u"Sütun 1"_s, [](int) {});
    window.page.add(insights);
    window.page.show(600);
    QTest::mouseClick(insights->findChild<QToolButton *>(u"creator-open-headings"_s), Qt::LeftButton);
    window.dialog = window.over(u"creator-headings-dialog"_s);
    ASSERT_TRUE(window.dialog);
    EXPECT_FALSE(window.has(u"creator-headings-list"_s));
    EXPECT_TRUE(window.has(u"creator-headings-empty"_s));
}

// A worker the test runs by hand: it keeps the job and its answer until the test runs them.
struct HeldCountWorker {
    EditorSessionWorker worker()
    {
        return [this](std::function<void()> job, std::function<void()> answer) {
            ++asked;
            this->job = std::move(job);
            this->answer = std::move(answer);
        };
    }
    int asked = 0;
    std::function<void()> job;
    std::function<void()> answer;
};

// The bar shows no number until the worker's count arrives, and then the column's count as it
// is by then: the edits made while the worker counted are counted too.
TEST(CreatorEditorInsights, ShowsTheWorkersCountOnceItArrivesWithTheEditsMadeMeanwhile)
{
    struct Edit {
        const char *name;
        std::function<void(EditorDocumentController &)> apply;
        int words;
    };
    // The column starts with 7 words. Typing at the end adds two; splitting after "bir" gives
    // "bir" and "yeni iki üç", one more; removing offsets 14 to 22 takes "üç", the line break and
    // "dört " away, two fewer.
    const Edit edits[] = {
        {"none", [](EditorDocumentController &) {}, 7},
        {"two words typed at the end",
         [](EditorDocumentController &c) {
             c.setSelection(EditorTextSelection::collapsed(int(c.value().text.size())));
             c.replaceSelection(u" altı yedi"_s);
         },
         9},
        {"a paragraph split in two", [](EditorDocumentController &c) {
             c.setSelection(EditorTextSelection::collapsed(9)); // "bir|"
             c.replaceSelection(u"\nyeni"_s);
         },
         8},
        {"two rows joined over a word", [](EditorDocumentController &c) {
             c.setSelection(EditorTextSelection::range(14, 22)); // "bir iki üç\ndört beş" -> "bir iki beş"
             c.replaceSelection(QString());
         },
         5},
    };
    for (const Edit &edit : edits) {
        SCOPED_TRACE(edit.name);
        auto controller = controllerOf({heading(u"Giriş"_s, 1), editor_test::paragraph(u"bir iki üç"_s),
                                        editor_test::paragraph(u"dört beş"_s), heading(u"Kapanış"_s, 2)});
        HeldCountWorker held;
        testing::RecoveryDialogWindow window(900, 700);
        auto *bar = new CreatorEditorInsights(*controller, u"1. sütun"_s, [](int) {}, held.worker());
        window.page.add(bar);
        const auto shown = [bar] { return bar->findChild<QToolButton *>(u"creator-open-counts"_s)->text(); };
        EXPECT_EQ(shown(), u"1. sütun · sayılıyor…"_s);
        ASSERT_TRUE(held.job);
        // The job runs before the edit and the answer after it, so the number that arrives belongs
        // to the older text and has to be brought up to date.
        held.job();
        edit.apply(*controller);
        EXPECT_EQ(shown(), u"1. sütun · sayılıyor…"_s);
        held.answer();
        EXPECT_EQ(editorDocumentMetrics(*controller).words, edit.words) << controller->value().text.toStdString();
        EXPECT_EQ(shown(), u"1. sütun · "_s + QString::number(edit.words) + u" kelime"_s);
        EXPECT_EQ(CreatorEditorMetricsCache::instance().knownColumnMetrics(*controller), editorDocumentMetrics(*controller));
        // Edits made in the meantime must not start a second count of the column; the first answer
        // is adjusted instead.
        EXPECT_EQ(held.asked, 1) << "the column is counted on the worker once";
    }
}

// Both controllers hold the same text, so a cache keyed by text would count once for the two.
// `computed` rises only when the cache calls the function it was given: for the first count, for
// the second controller and for the edit that makes "bir üç iki".
TEST(CreatorEditorMetricsCache, CountsOncePerRevisionAndController)
{
    auto first = controllerOf({editor_test::paragraph(u"bir iki"_s)});
    auto second = controllerOf({editor_test::paragraph(u"bir iki"_s)});
    int computed = 0;
    const auto count = [&](EditorDocumentController &controller) {
        return CreatorEditorMetricsCache::instance().metricsFor(controller, [&] {
            ++computed;
            return editorDocumentMetrics(controller);
        });
    };
    EXPECT_EQ(count(*first).words, 2);
    EXPECT_EQ(count(*first).words, 2);
    EXPECT_EQ(computed, 1);
    first->setSelection(EditorTextSelection::collapsed(3));
    count(*first);
    EXPECT_EQ(computed, 1) << "moving the caret keeps the counts";
    count(*second);
    EXPECT_EQ(computed, 2) << "another controller has counts of its own";
    first->replaceSelection(u" üç"_s);
    EXPECT_EQ(count(*first).words, 3);
    EXPECT_EQ(computed, 3);
}

TEST(CreatorEditorMetricsCache, CountsRowByRowWhatTheWholeColumnCountGives)
{
    // Rows on which a count by row could differ from a count of the joined text: an empty row, a
    // row that opens with a combining accent, words with a hyphen or an apostrophe, a leading dash
    // and a table.
    QList<CreatorIdeaDocumentBlock> blocks{editor_test::paragraph(u"bir iki"_s), editor_test::paragraph(u""_s),
                                           editor_test::paragraph(u"\u0301ek-le 'tırnak"_s),
                                           editor_test::paragraph(u"- üç dört"_s), editor_test::tableBlock(u"başlık"_s, u"t"_s)};
    auto controller = controllerOf(blocks);
    auto &cache = CreatorEditorMetricsCache::instance();
    EXPECT_EQ(cache.columnMetrics(*controller), editorDocumentMetrics(*controller));
    // Edits inside a row, across rows and of a table cell.
    const auto check = [&](const std::function<void()> &edit) {
        edit();
        EXPECT_EQ(cache.columnMetrics(*controller), editorDocumentMetrics(*controller)) << controller->value().text.toStdString();
    };
    check([&] {
        controller->setSelection(EditorTextSelection::collapsed(3));
        controller->replaceSelection(u"x y"_s);
    });
    // The first row is now "birx y iki", ten characters, so offset 12 is the start of the third
    // row. The edit cuts through two line breaks and puts one back, turning three rows into two.
    check([&] {
        controller->setSelection(EditorTextSelection::range(2, 12));
        controller->replaceSelection(u"\n"_s);
    });
    check([&] { controller->insertNewline(); });
    check([&] {
        const EditorRow &table = controller->rows().back();
        controller->updateTable(table.localKey(), table.table()->updateCell(u"t-x"_s, {.text = u"yeni hücre metni"_s}));
    });
}

} // namespace
} // namespace orvel
