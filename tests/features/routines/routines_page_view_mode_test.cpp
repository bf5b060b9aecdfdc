/*
 * Follows the choice between the simple and advanced views from the buttons or the controller to
 * the app_settings row and back to the cards. The tests cover a click, a value stored before the
 * page opens, a choice made before that value is read, and a write that is refused. Each compares
 * what the cards show with what is stored, settling the page after a click because the change
 * arrives through the event loop.
 */
#include "features/routines/routines_page_fixture.h"

#include "providers/shell/preference_providers.h"

namespace orvel::routines_page_view_mode_test {

using namespace routines_page_fixture;

QString storedMode(RoutinesPageHarness &screen)
{
    const auto rows = screen.files.query(u"SELECT value FROM app_settings WHERE key = 'routine_advanced_mode'"_s);
    return rows.empty() ? u"<none>"_s : rows.front().value(u"value"_s).toText();
}

bool showsAdvanced(RoutinesPageHarness &screen, qint64 id)
{
    return screen.shows(screen.inCard(id, "routine-advanced-body"));
}

TEST(RoutinesPageViewMode, TheSegmentsStoreOneAndZeroAndSwitchEveryCard)
{
    RoutinesPageHarness screen;
    const qint64 id = screen.routine("Su iç", {.completionTarget = 3});
    screen.start();
    // Opening the page must not write the default; only a choice creates the row.
    EXPECT_EQ(storedMode(screen), u"<none>"_s);
    EXPECT_TRUE(screen.shows(screen.inCard(id, "routine-simple-body"))) << "a fresh database opens the simple view";

    screen.click("routine-view-advanced");
    screen.settle();
    EXPECT_EQ(storedMode(screen), u"1"_s);
    EXPECT_TRUE(showsAdvanced(screen, id));
    EXPECT_TRUE(screen.find<QAbstractButton>(u"routine-view-advanced"_s)->isChecked());

    screen.click("routine-view-simple");
    screen.settle();
    EXPECT_EQ(storedMode(screen), u"0"_s);
    EXPECT_FALSE(showsAdvanced(screen, id));
    // The second choice replaces the value of the first in the same row.
    EXPECT_EQ(screen.files.count(u"SELECT count(*) FROM app_settings WHERE key = 'routine_advanced_mode'"_s), 1);
}

TEST(RoutinesPageViewMode, OnlyAStoredOneOpensTheAdvancedView)
{
    // Only the exact text "1" means advanced; other words for yes fall back to the simple view.
    const struct {
        const char *stored;
        bool advanced;
    } cases[] = {{"1", true}, {"true", false}, {"yes", false}, {"0", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        RoutinesPageHarness screen;
        const qint64 id = screen.routine("Su iç");
        screen.files.execute(u"INSERT INTO app_settings (key, value) VALUES ('routine_advanced_mode', ?)"_s,
                             {text(c.stored)});
        screen.start();
        EXPECT_EQ(showsAdvanced(screen, id), c.advanced);
    }
}

TEST(RoutinesPageViewMode, AChoiceDuringTheFirstLoadWinsOverTheStoredValue)
{
    RoutinesPageHarness screen;
    const qint64 id = screen.routine("Su iç");
    // The stored value contradicts the coming choice, so a late read that overwrote the choice
    // would show up as the simple view.
    screen.files.execute(u"INSERT INTO app_settings (key, value) VALUES ('routine_advanced_mode', '0')"_s);
    // Chosen before the event loop ran the controller's read.
    screen.container->controller(routineAdvancedModeProvider)->setAdvanced(true);
    screen.start();
    EXPECT_TRUE(showsAdvanced(screen, id));
    EXPECT_EQ(storedMode(screen), u"1"_s);
}

// A write that fails says so and leaves the view that is stored, not the one asked for.
TEST(RoutinesPageViewMode, AFailedWriteShowsItsErrorAndKeepsTheStoredView)
{
    RoutinesPageHarness screen;
    const qint64 id = screen.routine("Su iç");
    screen.start();
    // Refused only after the start, so the page opens normally and the click's write is the one
    // that fails.
    screen.refuseWrites("app_settings");
    screen.click("routine-view-advanced");
    screen.settle();
    // Stops the test here if no message came, since the next line reads the first one.
    ASSERT_EQ(screen.messages.size(), 1);
    EXPECT_TRUE(screen.messages.front().contains(kRefusedWrite)) << screen.messages.front().toStdString();
    EXPECT_FALSE(showsAdvanced(screen, id));
    EXPECT_TRUE(screen.find<QAbstractButton>(u"routine-view-simple"_s)->isChecked());
    // The provider, the button, the cards and the table must all agree on the simple view after
    // the failure.
    EXPECT_FALSE(screen.container->read(routineAdvancedModeProvider));
    EXPECT_EQ(storedMode(screen), u"<none>"_s);
}

} // namespace orvel::routines_page_view_mode_test
