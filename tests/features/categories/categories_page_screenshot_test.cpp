/*
 * Seeds one category tree and photographs the categories page in five states: wide, wide with a
 * folder in flight, narrow, narrow with a lifted row, and a category's time entries. One harness
 * and window serve the whole run, so each state starts from what the previous one left, and
 * categories are looked up by their row in the model.
 */
#include "categories_page_fixture.h"

using namespace Qt::StringLiterals;

namespace orvel::categories_page_fixture {
namespace {

// A small tree with time on it, a task and a routine, an overtime warning and a running timer.
void seed(CategoriesPageHarness &harness)
{
    // Creation order fixes the rows the test indexes by: "İş" 0, "Müşteri projeleri" 1,
    // "Teklifler" 2, "Toplantılar" 3, "Ev" 4.
    const qint64 work = harness.category(u"İş"_s);
    const qint64 client = harness.category(u"Müşteri projeleri"_s, work);
    harness.category(u"Teklifler"_s, client);
    harness.category(u"Toplantılar"_s, work);
    const qint64 home = harness.category(u"Ev"_s);
    harness.category(u"Tadilat"_s, home);
    const qint64 health = harness.category(u"Sağlık"_s);
    harness.category(u"Öğrenme"_s);
    // Tracked time is in seconds, and a parent's total includes its children's, so these 19,500
    // seconds show on "İş" too.
    harness.tracked(client, 5 * 3600 + 25 * 60);
    harness.tracked(home, 50 * 60);
    harness.tracked(health, 9 * 3600);
    harness.container->read(taskCommandsProvider)->createRoot(u"Teklif yaz"_s, {.categoryId = client});
    harness.container->read(routineCommandsProvider)
        ->create(Routine(RoutineFields{.title = u"Yürüyüş"_s, .categoryId = health}));
    harness.container->read(categoryCommandsProvider)->updatePriority(work, 5);
}

} // namespace

TEST(CategoriesPageScreenshots, WideNarrowAndWhileDragging)
{
    CategoriesPageHarness harness;
    seed(harness);
    harness.start(QSize(1400, 760));
    harness.click(u"category-timer-%1"_s.arg(harness.model()->facts(1).category.id().value()));
    harness.passSeconds(125);
    EXPECT_TRUE(testing::saveScreenshot(*harness.window, u"categories-page-wide"_s));

    // The folder of "Ev" on its way onto "İş".
    const qint64 home = *harness.model()->facts(4).category.id();
    harness.pressOn(u"category-reparent-%1"_s.arg(home));
    harness.moveTo(harness.tree()->controlRect(u"category-card-%1"_s.arg(harness.model()->facts(0).category.id().value())).center());
    // Keeps the event loop running so that repaints queued by the move are handled before the
    // picture.
    QTest::qWait(200);
    EXPECT_TRUE(testing::saveScreenshot(*harness.window, u"categories-page-wide-dragging"_s));
    // Ends the drag without a release, which would store the move.
    QTest::keyClick(harness.tree(), Qt::Key_Escape);

    harness.window->resize(720, 900);
    testing::settle();
    EXPECT_TRUE(testing::saveScreenshot(*harness.window, u"categories-page-narrow"_s));

    // The second row lifted and carried below the fourth.
    const qint64 lifted = *harness.model()->facts(1).category.id();
    const QPoint from = harness.tree()->controlRect(u"category-sort-%1"_s.arg(lifted)).center();
    harness.pressOn(u"category-sort-%1"_s.arg(lifted));
    // Two rows down from row 1 is row 3, the fourth; 20 px more carries it past that row's middle.
    harness.moveTo(from + QPoint(0, 2 * kCategoryRowHeight + 20));
    QTest::qWait(200);
    EXPECT_TRUE(testing::saveScreenshot(*harness.window, u"categories-page-narrow-dragging"_s));
    QTest::keyClick(harness.tree(), Qt::Key_Escape);

    harness.click(u"category-time-entries-%1"_s.arg(*harness.model()->facts(0).category.id()));
    ASSERT_TRUE(testing::waitUntil([&] { return harness.find(u"category-time-scroll"_s) != nullptr; }));
    testing::settle();
    EXPECT_TRUE(testing::saveScreenshot(*harness.window, u"category-time-entries-page"_s));
}

} // namespace orvel::categories_page_fixture
