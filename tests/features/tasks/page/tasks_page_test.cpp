/*
 * Drives a whole tasks page through its widgets and checks what the user sees: which rows the
 * search and switches leave, what telemetry is sent, the loading and empty states, keyboard focus,
 * and the header's layout at each width. Most tests seed the harness before starting the page and
 * settle it after a change before reading the result. Expected rows are written as titles joined
 * with "|", which shownTitles rebuilds from the row keys and the database.
 */
#include "tasks_page_fixture.h"

#include "features/tasks/page/task_new_date_field.h"
#include "features/tasks/page/tasks_page_composer.h"
#include "features/tasks/page/tasks_page_toolbar.h"

#include <QAction>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace orvel::tasks_page_test {

using tasks_page_fixture::TasksPageHarness;

// A small list: an open task of İş, an open parent whose subtask mentions milk in its
// description, and two completed tasks.
struct FilterFixture {
    // Ids stay 0 until seed has run; tests use them to build object names and to highlight a row.
    qint64 work = 0, report = 0, shopping = 0, milk = 0, invoice = 0, oldReport = 0;

    void seed(TasksPageHarness &h)
    {
        work = h.category("İş");
        report = h.task("Rapor", {.categoryId = work});
        shopping = h.task("Alışveriş");
        milk = h.child(shopping, "Market");
        // The description is written straight into the database, so this has to happen before the
        // page loads its rows.
        h.files.execute(u"UPDATE tasks SET description = 'Süt ve ekmek' WHERE id = ?"_s, {milk});
        invoice = h.task("Fatura", {}, true);
        oldReport = h.task("Eski rapor", {}, true);
    }
};

// One combination of search text, completed switch and highlighted task, with the rows and the
// count label it must give. The count follows the visible top-level tasks only:
// "Rapor|Alışveriş|Market" reads as 2 open because Market is a subtask.
struct FilterCase {
    const char *name;
    const char *search;
    bool showCompleted;
    // Starts the page with the completed task Fatura highlighted, which keeps it visible even when
    // the switch or the search would hide it.
    bool highlightInvoice;
    const char *visible; // titles in row order, or the empty state's title
    const char *count;
};
const FilterCase kFilterCases[] = {
    {"nothing typed", "", false, false, "Rapor|Alışveriş|Market", "2 açık · 0 tamamlandı"},
    {"completed shown", "", true, false, "Rapor|Alışveriş|Market|Fatura|Eski rapor", "2 açık · 2 tamamlandı"},
    {"title, any case", "RAP", false, false, "Rapor", "1 açık · 0 tamamlandı"},
    {"completed title", "rap", true, false, "Rapor|Eski rapor", "1 açık · 1 tamamlandı"},
    {"subtask description brings its parent", "ekmek", false, false, "Alışveriş|Market", "1 açık · 0 tamamlandı"},
    {"blanks filter nothing", "   ", false, false, "Rapor|Alışveriş|Market", "2 açık · 0 tamamlandı"},
    {"completed match hidden", "fatura", false, false, "empty: Filtreyle eşleşen görev yok", "0 açık · 0 tamamlandı"},
    {"highlight shows it anyway", "fatura", false, true, "Fatura", "0 açık · 1 tamamlandı"},
    {"highlight beside the search", "rap", false, true, "Rapor|Fatura", "1 açık · 1 tamamlandı"},
    {"no match with completed shown", "zzz", true, false, "empty: Filtreyle eşleşen görev yok", "0 açık · 0 tamamlandı"},
};

QString shownTitles(TasksPageHarness &h)
{
    // When no tree is shown the body's own text is returned, such as "empty: …", so a single
    // string comparison covers both lists and empty states.
    if (h.body() != u"tree"_s)
        return h.body();
    QStringList titles;
    // A row key carries ten characters before the task id; a change to that prefix's length would
    // break this lookup.
    for (const QString &key : h.taskRows())
        titles << h.files.value(u"SELECT title FROM tasks WHERE id = ?"_s, {key.mid(10).toLongLong()}).toText();
    return titles.join(u'|');
}

TEST(TasksPage, SearchCompletedSwitchAndHighlightDecideTheRows)
{
    for (const FilterCase &c : kFilterCases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new harness, so that typed text, switches and the highlight do not
        // carry over to the next one.
        TasksPageHarness h;
        FilterFixture tasks;
        tasks.seed(h);
        h.start(QSize(900, 900), c.highlightInvoice ? std::optional<qint64>(tasks.invoice) : std::nullopt);
        if (c.showCompleted)
            QTest::mouseClick(h.control("task-show-completed"), Qt::LeftButton);
        QTest::keyClicks(h.search(), QString::fromUtf8(c.search));
        // The rows are read only after the page has settled, because the typed filter need not
        // have reached the tree when keyClicks returns.
        testing::settle();
        EXPECT_EQ(shownTitles(h), QString::fromUtf8(c.visible));
        EXPECT_EQ(h.find<QLabel>("task-count")->text(), QString::fromUtf8(c.count));
        if (c.highlightInvoice) {
            EXPECT_FALSE(h.rect(u"calendar-highlight-task-%1"_s.arg(tasks.invoice)).isEmpty()) << "the row is marked";
        }
    }
}

// "search_used" once per search started from empty, blanks never; each switch press is a
// "filter_used"; "Filtreleri temizle" also shows the completed tasks, the clear button does not.
TEST(TasksPage, SearchAndSwitchesReportTheirUseAndClearAsTheyShould)
{
    TasksPageHarness h;
    FilterFixture tasks;
    tasks.seed(h);
    h.start(QSize(900, 900));
    QTest::keyClicks(h.search(), u"  "_s);
    EXPECT_EQ(h.telemetry.count("search_used"), 0);
    // The field now holds "  ra". Two letters count as one search, since only the step from blank
    // to non-blank text is reported.
    QTest::keyClicks(h.search(), u"ra"_s);
    EXPECT_EQ(h.telemetry.count("search_used"), 1);

    h.search()->findChild<QAction *>(u"workspace-search-clear"_s)->trigger();
    EXPECT_EQ(h.search()->text(), QString());
    EXPECT_TRUE(h.search()->hasFocus());
    EXPECT_FALSE(h.control("task-show-completed")->isSelected()) << "the clear button leaves the switch";
    // The clear button emptied the field, so this first letter starts a second search.
    QTest::keyClicks(h.search(), u"f"_s);
    EXPECT_EQ(h.telemetry.count("search_used"), 2);

    // This completes "fatura", which matches only a completed task. With the switch off nothing is
    // left to show, and the empty state with its button appears.
    QTest::keyClicks(h.search(), u"atura"_s);
    ASSERT_EQ(h.body(), u"empty: Filtreyle eşleşen görev yok"_s);
    QTest::mouseClick(h.find<QToolButton>("task-empty-action"), Qt::LeftButton);
    EXPECT_EQ(h.search()->text(), QString());
    EXPECT_TRUE(h.control("task-show-completed")->isSelected());
    EXPECT_EQ(shownTitles(h), u"Rapor|Alışveriş|Market|Fatura|Eski rapor"_s);

    // The section row is there while grouping is on, which is how the page starts; its absence
    // further down proves that the switch worked.
    const QString workSection = u"desktop-task-section-category-%1"_s.arg(tasks.work);
    EXPECT_TRUE(h.rowKeys().contains(workSection));
    // The empty state's button has just turned the completed switch on, yet nothing was reported:
    // only direct presses of a switch count.
    EXPECT_EQ(h.telemetry.count("filter_used"), 0);
    // Both switches are on at this point, so one press each turns them off and adds two reports.
    QTest::mouseClick(h.control("task-show-completed"), Qt::LeftButton);
    QTest::mouseClick(h.control("task-group-category"), Qt::LeftButton);
    EXPECT_EQ(h.telemetry.count("filter_used"), 2);
    EXPECT_FALSE(h.control("task-show-completed")->isSelected());
    EXPECT_FALSE(h.control("task-group-category")->isSelected());
    EXPECT_FALSE(h.rowKeys().contains(workSection)) << "one list without category sections";
}

// Loading first, then the first empty state whose button leads to the quick-add line; the
// trash control opens the trash.
TEST(TasksPage, FirstLoadThenAnEmptyListOffersTheFirstTask)
{
    TasksPageHarness h;
    // The page is put together by hand here instead of through h.start, because the loading state
    // has to be read before the data arrives.
    h.window = std::make_unique<QWidget>();
    auto *column = new QVBoxLayout(h.window.get());
    h.page = new TasksPage(h.container);
    // The page is created without a parent; adding it to the layout hands it to h.window, which
    // deletes it with itself.
    column->addWidget(h.page);
    h.window->resize(900, 700);
    h.window->show();
    EXPECT_EQ(h.body(), u"loading"_s);
    EXPECT_EQ(h.find<QLabel>("task-count")->text(), u"Yükleniyor…"_s);

    h.settleData();
    EXPECT_EQ(h.body(), u"empty: Henüz görev yok"_s);
    // Focus is moved to the search first, so that finding it in the quick-add line afterwards can
    // only come from the button.
    h.search()->setFocus();
    QTest::mouseClick(h.find<QToolButton>("task-empty-action"), Qt::LeftButton);
    EXPECT_TRUE(h.quickAdd()->hasFocus());

    QTest::mouseClick(h.control("task-trash"), Qt::LeftButton);
    QWidget *trash = nullptr;
    // The dialog may appear some time after the click, so the lookup is repeated until it exists
    // and is visible.
    EXPECT_TRUE(testing::waitUntil([&] {
        trash = h.find<QWidget>("task-trash-dialog");
        return trash && trash->isVisible();
    })) << "the trash opens over the page";
    // The check above does not stop the test when it fails, so the pointer can still be null here.
    if (trash)
        trash->close();
}

TEST(TasksPage, CtrlNAndCtrlFMoveTheFocus)
{
    TasksPageHarness h;
    h.start(QSize(900, 700));
    h.search()->setFocus();
    // Each shortcut is sent to the field that does not own it, so the focus has to move to satisfy
    // the check.
    QTest::keyClick(h.search(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_TRUE(h.quickAdd()->hasFocus());
    QTest::keyClick(h.quickAdd(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(h.search()->hasFocus());
}

// The header at each width (the page's margins take 64 px): how the composer is arranged, and
// which switches are labelled; no two controls of a row overlap and none leaves its row.
struct BreakpointCase {
    int pageWidth;
    TaskComposerLayout composer;
    TaskToolbarArrangement toolbar;
    bool trashLabelled, completedLabelled, groupingLabelled;
    int sortWidth;
};
// Widths come in pairs on both sides of a breakpoint. Less the 64 px of margins, 1104, 824, 584
// and 444 leave 1040, 760, 520 and 380 px for the header: the last widths that still label the
// completed switch, keep the composer in one row, keep the toolbar in one row, and avoid stacking.
// One pixel less gives the next arrangement.
const BreakpointCase kBreakpointCases[] = {
    {1864, TaskComposerLayout::oneRow, TaskToolbarArrangement::oneRow, true, true, true, 188},
    {1564, TaskComposerLayout::oneRow, TaskToolbarArrangement::oneRow, true, true, true, 188},
    {1104, TaskComposerLayout::oneRow, TaskToolbarArrangement::oneRow, false, true, false, 180},
    {1103, TaskComposerLayout::oneRow, TaskToolbarArrangement::oneRow, false, false, false, 180},
    {824, TaskComposerLayout::oneRow, TaskToolbarArrangement::oneRow, false, false, false, 180},
    {823, TaskComposerLayout::twoLines, TaskToolbarArrangement::oneRow, false, false, false, 180},
    {584, TaskComposerLayout::twoLines, TaskToolbarArrangement::oneRow, false, false, false, 180},
    {583, TaskComposerLayout::twoLines, TaskToolbarArrangement::countBesideSearch, false, false, false, 180},
    {444, TaskComposerLayout::twoLines, TaskToolbarArrangement::countBesideSearch, false, false, false, 180},
    {443, TaskComposerLayout::stacked, TaskToolbarArrangement::stacked, false, false, false, 180},
};

// Works on geometry(), which is relative to the parent, so the parts must be direct children of
// the row. Each pair is compared once, since b starts after a.
void expectApart(const std::vector<QWidget *> &parts, const QWidget &row)
{
    for (std::size_t a = 0; a < parts.size(); ++a) {
        EXPECT_TRUE(row.rect().contains(parts[a]->geometry())) << parts[a]->objectName().toStdString() << " leaves its row";
        for (std::size_t b = a + 1; b < parts.size(); ++b)
            EXPECT_FALSE(parts[a]->geometry().intersects(parts[b]->geometry()))
                << parts[a]->objectName().toStdString() << " overlaps " << parts[b]->objectName().toStdString();
    }
}

TEST(TasksPage, ComposerAndToolbarFollowTheBreakpoints)
{
    TasksPageHarness h;
    // Three archived tasks give the trash the count of 3 expected below, while the open one keeps
    // a tree on the page for the last check.
    for (const char *title : {"Bir", "İki", "Üç"})
        EXPECT_TRUE(h.container.read(taskCommandsProvider)->archive(h.task(title)).isSuccess());
    h.task("Açık");
    h.start(QSize(1864, 900));
    // One page is resized through all the widths from wide to narrow, so every case also checks
    // that the header leaves the previous arrangement properly.
    for (const BreakpointCase &c : kBreakpointCases) {
        SCOPED_TRACE(c.pageWidth);
        h.window->resize(c.pageWidth, 900);
        testing::settle();
        auto *composer = h.find<TasksPageComposer>("task-workspace-header-primary");
        auto *toolbar = h.find<TasksPageToolbar>("task-workspace-header-secondary");
        ASSERT_TRUE(composer && toolbar);
        EXPECT_EQ(composer->width(), c.pageWidth - 64);
        EXPECT_EQ(composer->arrangement(), c.composer);
        EXPECT_EQ(toolbar->arrangement(), c.toolbar);

        QWidget *field = h.quickAdd();
        auto *date = h.find<QWidget>("task-due-date");
        auto *assignment = h.find<QWidget>("task-assignment");
        auto *add = h.find<QWidget>("task-primary-add-button");
        EXPECT_EQ(field->height(), 46);
        // In one row the add button is hidden; the other two arrangements show it.
        EXPECT_EQ(add->isVisible(), c.composer != TaskComposerLayout::oneRow);
        std::vector<QWidget *> composed{field, date, assignment};
        // A hidden widget can keep an old geometry, so the button joins the overlap check only
        // while it is visible.
        if (add->isVisible())
            composed.push_back(add);
        expectApart(composed, *composer);
        if (c.composer == TaskComposerLayout::oneRow) {
            EXPECT_EQ(date->y(), field->y());
            EXPECT_EQ(assignment->width(), 224);
        } else if (c.composer == TaskComposerLayout::twoLines) {
            EXPECT_EQ(field->width(), composer->width());
            EXPECT_EQ(date->y(), assignment->y());
            EXPECT_EQ(add->y(), date->y());
            EXPECT_GT(date->y(), field->y());
        } else {
            EXPECT_LT(field->y(), date->y());
            EXPECT_LT(date->y(), assignment->y());
            EXPECT_LT(assignment->y(), add->y());
            // QRect::right() is x + width - 1, so a widget that touches the right edge ends at
            // width - 1.
            EXPECT_EQ(add->geometry().right(), composer->width() - 1);
        }

        auto *trash = h.control("task-trash");
        auto *completed = h.control("task-show-completed");
        auto *grouping = h.control("task-group-category");
        EXPECT_EQ(trash->isLabelled(), c.trashLabelled);
        EXPECT_EQ(completed->isLabelled(), c.completedLabelled);
        EXPECT_EQ(grouping->isLabelled(), c.groupingLabelled);
        // A control without a label shows its text as a tooltip, so the trash count stays
        // available: "Çöp 3" becomes "Çöp kutusu (3)".
        EXPECT_EQ(c.trashLabelled ? trash->label() : trash->toolTip(), c.trashLabelled ? u"Çöp 3"_s : u"Çöp kutusu (3)"_s);
        EXPECT_EQ(c.completedLabelled ? completed->label() : completed->toolTip(),
                  c.completedLabelled ? u"Tamamlananlar"_s : u"Tamamlananları göster"_s);
        // The label names the current state, while the tooltip names what a press would do:
        // grouping is on, so it offers to turn it off.
        EXPECT_EQ(c.groupingLabelled ? grouping->label() : grouping->toolTip(),
                  c.groupingLabelled ? u"Kategori"_s : u"Kategori gruplamasını kapat"_s);
        auto *sort = h.find<QWidget>("task-sort-mode");
        EXPECT_EQ(sort->width(), c.sortWidth);
        auto *count = h.find<QWidget>("task-count");
        expectApart({count, h.search(), h.control("task-recurrence-create"), trash, completed, grouping, sort}, *toolbar);
        if (c.toolbar == TaskToolbarArrangement::oneRow) {
            // Centres are compared because controls of different heights can share a row without
            // sharing a top edge.
            EXPECT_EQ(sort->geometry().center().y(), h.search()->geometry().center().y());
        } else {
            EXPECT_GT(sort->y(), h.search()->y()) << "the controls wrap below the search";
            EXPECT_EQ(sort->geometry().right(), toolbar->width() - 1) << "right-aligned";
        }
        // Only the stacked arrangement gives the search a line of its own; in countBesideSearch it
        // shares the line with the count.
        if (c.toolbar == TaskToolbarArrangement::stacked) {
            EXPECT_EQ(h.search()->width(), toolbar->width());
        }
        EXPECT_GE(h.tree()->geometry().top(), 0);
    }
}

} // namespace orvel::tasks_page_test
