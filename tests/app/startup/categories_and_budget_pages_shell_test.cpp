/*
 * Drives the started program's window with mouse clicks, from the sidebar to the pages it opens. A
 * category goes in through its commands and a finished work entry through plain SQL, then the
 * focus time revision is bumped so the focus page can list the entry. Pages and rows are looked up
 * by object name and polled, because they appear some time after the click that asks for them.
 */
#include "providers/command_providers.h"
#include "providers/container/provider_container.h"
#include "providers/core_providers.h"
#include "providers/provider_test_support.h"
#include "providers/read_models/focus_read_model_providers.h"
#include "app/startup/started_program.h"

#include <QLabel>
#include <QTest>

using namespace Qt::StringLiterals;

namespace orvel::categories_and_budget_pages_shell_test {

// The sidebar offers "Kategoriler" and "Bütçe" with their pages, and a category's row in the
// focus page's work time opens that category's time entries in the workspace.
TEST(CategoriesAndBudgetPagesShell, TheSidebarOpensBothPagesAndTheFocusPageOpensACategorysTimeEntries)
{
    testing::StartedShell shell;
    QWidget *window = shell.open();
    ASSERT_TRUE(window);

    const ProviderContainer &container = shell.container();
    // The new id is used twice: as the category of the inserted entry and as the last part of the
    // row's object name.
    const qint64 work =
        *container.read(categoryCommandsProvider)->create(Category(CategoryFields{.name = u"İş"_s})).value().id();
    // The entry ends 600 seconds ago and starts 1800 seconds before that, so it runs from 40 to 10
    // minutes ago and agrees with the stored duration of 1800.
    const Instant end = Instant::now().addSeconds(-600);
    shell.files.execute(u"INSERT INTO category_time_entries (category_id, started_at, ended_at, duration_seconds) "
                  "VALUES (?, ?, ?, 1800)"_s,
                  {work, end.addSeconds(-1800).toUtc().toIsoString(), end.toUtc().toIsoString()});
    // The SQL insert goes past the commands, so the revision is raised by hand for readers of the
    // focus times.
    container.ref().bump(focusTimeSnapshotRevisionProvider);
    window->resize(1400, 900);

    QTest::mouseClick(testing::visibleChild(*window, u"app-sidebar-section-0"_s), Qt::LeftButton);
    EXPECT_TRUE(testing::waitUntil([&] { return testing::visibleChild(*window, u"categories-page"_s) != nullptr; }));
    QTest::mouseClick(testing::visibleChild(*window, u"app-sidebar-section-7"_s), Qt::LeftButton);
    EXPECT_TRUE(testing::waitUntil([&] { return testing::visibleChild(*window, u"budget-page"_s) != nullptr; }));

    QTest::mouseClick(testing::visibleChild(*window, u"app-sidebar-section-9"_s), Qt::LeftButton);
    QWidget *row = nullptr;
    // The row is assigned inside the polled condition, so the pointer comes from the successful
    // look-up; the assertion ends the test before a null row is used.
    ASSERT_TRUE(testing::waitUntil([&] {
        row = testing::visibleChild(*window, u"focus-work-time-row-category-%1"_s.arg(work));
        return row != nullptr;
    })) << "the focus page lists the category's work time";
    testing::settle();
    QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
    ASSERT_TRUE(testing::waitUntil([&] { return testing::visibleChild(*window, u"category-time-entries-page"_s) != nullptr; }))
        << "the row opens the category's time entries";
    EXPECT_EQ(static_cast<QLabel *>(testing::visibleChild(*window, u"category-time-title"_s))->text(), u"İş · Süre kayıtları"_s);
}

} // namespace orvel::categories_and_budget_pages_shell_test
