#include "features/routines/routines_page_fixture.h"

#include "providers/provider_database.h"
#include "providers/shell/preference_providers.h"
#include "ui/widgets/stable_lanes_view.h"
#include "ui/widgets/widget_paint_counter.h"
#include "features/routines/routine_composer.h"
#include "features/routines/routine_due_today_panel.h"

#include <QLineEdit>
#include <QComboBox>
#include <algorithm>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>

namespace orvel::routines_page_test {

using namespace routines_page_fixture;

const QSize kOneColumn(880, 1000);

// The cards' titles in reading order; the list order only where the page shows one column.
QStringList titles(RoutinesPageHarness &screen)
{
    QStringList shown;
    for (const QString &identity : screen.find<StableLanesView>(u"routines-list"_s)->readingOrder())
        shown << screen.labelText(u"routine-title"_s, screen.card(identity.toLongLong()));
    return shown;
}

// Replaces the field's text as an edit by the user would; typed keys cannot carry Turkish letters.
void type(QLineEdit *field, const QString &value)
{
    field->setFocus();
    field->selectAll();
    field->insert(value);
}

TEST(RoutinesPage, AddsARoutineAndKeepsTheFormsSettingsForTheNext)
{
    RoutinesPageHarness screen;
    screen.start();
    auto *title = screen.find<QLineEdit>(u"routine-input"_s);
    EXPECT_EQ(screen.find<QAbstractButton>(u"routine-new-schedule"_s)->text(), u"Her gün · 1 tekrar"_s);
    EXPECT_EQ(screen.labelText(u"routine-count"_s), u"0 rutin"_s);
    EXPECT_EQ(screen.labelText(u"routines-empty-title"_s), u"Henüz rutin yok"_s);

    type(title, u"   "_s);
    QTest::keyClick(title, Qt::Key_Return);
    screen.settle();
    EXPECT_EQ(screen.files.count(u"SELECT count(*) FROM routines"_s), 0) << "a blank title is ignored";
    EXPECT_TRUE(screen.messages.isEmpty());

    // Three days and 25000 repetitions, which the dialog holds at 10000.
    screen.click("routine-new-schedule");
    QDialog *dialog = screen.dialog("routine-schedule-dialog");
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), u"Yeni rutin ayarları"_s);
    for (int day : {2, 4, 6, 7})
        screen.click(dialog->findChild<QWidget *>(u"routine-schedule-day-%1"_s.arg(day)));
    type(dialog->findChild<QLineEdit *>(u"routine-schedule-repetitions"_s), u"25000"_s);
    screen.press(dialog, "routine-schedule-save");
    EXPECT_EQ(screen.find<QAbstractButton>(u"routine-new-schedule"_s)->toolTip(), u"3 gün · 10000 tekrar"_s);

    type(title, u" Kitap oku "_s);
    QTest::keyClick(title, Qt::Key_Return);
    screen.settle();
    type(title, u"Esneme"_s);
    QTest::keyClick(title, Qt::Key_Return);
    screen.settle();
    const auto rows = screen.files.query(
        u"SELECT title, scheduled_weekdays, completion_target FROM routines ORDER BY id"_s);
    ASSERT_EQ(rows.size(), 2u);
    for (const SqlRow &row : rows) {
        EXPECT_EQ(row.value(u"scheduled_weekdays"_s).toText(), u"[1,3,5]"_s);
        EXPECT_EQ(row.value(u"completion_target"_s).toInteger(), 10000);
    }
    EXPECT_EQ(rows.front().value(u"title"_s).toText(), u"Kitap oku"_s);
    EXPECT_TRUE(title->text().isEmpty());
    EXPECT_EQ(screen.window->focusWidget(), title) << "the field that has the focus once the window is active";
    EXPECT_EQ(screen.labelText(u"routine-count"_s), u"2 rutin"_s);
}

// The dialog's duration fields, through the page: empty gives a minute, 9000 hours a year.
TEST(RoutinesPage, TheScheduleDialogHoldsDurationsWithinAMinuteAndAYear)
{
    const struct {
        const char *hours;
        const char *minutes;
        const char *label;
    } cases[] = {{"", "", "Her gün · 1 dk"}, {"9000", "0", "Her gün · 8760 sa"}, {"1", "30", "Her gün · 1 sa 30 dk"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        RoutinesPageHarness screen;
        screen.start();
        screen.click("routine-new-schedule");
        QDialog *dialog = screen.dialog("routine-schedule-dialog");
        ASSERT_TRUE(dialog);
        auto *mode = dialog->findChild<QComboBox *>(u"routine-schedule-mode"_s);
        Q_EMIT mode->activated(1);
        EXPECT_EQ(dialog->findChild<QLineEdit *>(u"routine-schedule-hours"_s)->text(), u"0"_s);
        EXPECT_EQ(dialog->findChild<QLineEdit *>(u"routine-schedule-minutes"_s)->text(), u"30"_s);
        dialog->findChild<QLineEdit *>(u"routine-schedule-hours"_s)->setText(text(c.hours));
        dialog->findChild<QLineEdit *>(u"routine-schedule-minutes"_s)->setText(text(c.minutes));
        screen.press(dialog, "routine-schedule-save");
        EXPECT_EQ(screen.find<QAbstractButton>(u"routine-new-schedule"_s)->toolTip(), text(c.label));
    }
}

TEST(RoutinesPage, SearchFindsCategoryNamesAndTheEmptyViewClearsIt)
{
    RoutinesPageHarness screen;
    const qint64 health = screen.category("Sağlık");
    screen.routine("Su iç", {.categoryId = health});
    screen.routine("Kitap oku");
    screen.routine("Esneme", {.categoryId = health});
    screen.start();
    auto *search = screen.find<QLineEdit>(u"routine-search"_s);
    type(search, u"  sağlık "_s);
    screen.settle();
    EXPECT_EQ(titles(screen), (QStringList{u"Su iç"_s, u"Esneme"_s}));
    EXPECT_EQ(screen.labelText(u"routine-count"_s), u"3 rutin"_s) << "the count is of every routine";

    type(search, u"yüzme"_s);
    screen.settle();
    EXPECT_EQ(screen.labelText(u"routines-empty-title"_s), u"Aramayla eşleşen rutin yok"_s);
    screen.click("routines-empty-action");
    screen.settle();
    EXPECT_TRUE(search->text().isEmpty());
    EXPECT_TRUE(search->hasFocus());
    EXPECT_EQ(titles(screen).size(), 3);
}

// The panel lists what is due and unfinished; a choice there clears a search that hid the
// routine and puts it first.
TEST(RoutinesPage, TheDueTodayPanelOpensARoutine)
{
    RoutinesPageHarness screen;
    const qint64 walk = screen.routine("Yürüyüş", {.completionMode = RoutineCompletionMode::duration, .completionTarget = 1800});
    const qint64 read = screen.routine("Okuma", {.completionMode = RoutineCompletionMode::duration, .completionTarget = 1800});
    const qint64 done = screen.routine("Su iç");
    screen.complete(done, screen.today());
    const Instant now = screen.clocks.clock()().toLocal();
    const Instant since = later(localMidnight(screen.today()), now.addSeconds(-2 * 3600));
    screen.record(walk, since, since.addSeconds(1799));
    screen.record(read, since, since.addSeconds(1800));
    screen.start(kOneColumn);
    auto *panel = screen.find<RoutineDueTodayPanel>(u"routine-due-today-panel"_s);
    EXPECT_EQ(screen.labelText(u"routine-due-today-count"_s), u"1 tamamlanmamış rutin"_s)
        << "1799 of 1800 s is due, 1800 s and a done repetition are not";
    EXPECT_FALSE(screen.shows(screen.find(u"routine-due-today-rows"_s)));

    type(screen.find<QLineEdit>(u"routine-search"_s), u"okuma"_s);
    screen.settle();
    screen.click("routine-due-today-header");
    screen.settle();
    EXPECT_TRUE(panel->isExpanded());
    screen.click(screen.find(u"routine-due-today-%1"_s.arg(walk)));
    screen.settle();
    EXPECT_TRUE(panel->isExpanded()) << "the panel stays open";
    EXPECT_TRUE(screen.find<QLineEdit>(u"routine-search"_s)->text().isEmpty());
    EXPECT_EQ(titles(screen), (QStringList{u"Yürüyüş"_s, u"Okuma"_s, u"Su iç"_s}));
}

// A repetition writes only its routine's completions: the page rereads that routine's counts,
// the last completion dates and today's counts, and draws again only that routine's card.
TEST(RoutinesPage, ARepetitionReloadsAndRedrawsOnlyItsOwnCard)
{
    RoutinesPageHarness screen;
    const qint64 reading = screen.routine("Okuma", {.completionTarget = 2});
    const qint64 running = screen.routine("Koşu");
    screen.complete(running, screen.today().addDays(-1));
    screen.files.execute(u"INSERT OR REPLACE INTO app_settings (key, value) VALUES ('routine_advanced_mode', '1')"_s);
    screen.start();
    screen.settle();
    ASSERT_TRUE(screen.card(reading) && screen.card(running));
    const testing::WidgetPaintCounter readingPaints(screen.card(reading));
    const testing::WidgetPaintCounter runningPaints(screen.card(running));
    const QString runningSummary = screen.labelText(u"routine-selected-summary"_s, screen.card(running));

    const QStringList invalidated = testing::invalidationsOf(*screen.container, [&] {
        screen.click("routine-add-repetition", screen.card(reading));
    });
    screen.settle();

    EXPECT_EQ(invalidated, (QStringList{u"routineCompletionCountsProvider(%1)"_s.arg(reading),
                                        u"routineLastCompletionDatesProvider"_s,
                                        u"routineTodayCompletionCountsProvider"_s}));
    EXPECT_EQ(screen.labelText(u"routine-day-count"_s, screen.card(reading)), u"1"_s) << "the stored count";
    EXPECT_EQ(screen.labelText(u"routine-stat-value"_s, screen.inCard(reading, "routine-stat-repetitions")), u"1"_s);
    EXPECT_EQ(screen.files.count(u"SELECT completion_count FROM routine_completions WHERE routine_id = ?"_s, {reading}), 1);
    EXPECT_EQ(screen.labelText(u"routine-due-today-count"_s), u"2 tamamlanmamış rutin"_s) << "1 of 2 stays due";
    EXPECT_GT(readingPaints.paints(), 0);
    EXPECT_EQ(runningPaints.paints(), 0) << "the other card is not drawn again";
    EXPECT_EQ(screen.labelText(u"routine-selected-summary"_s, screen.card(running)), runningSummary);
}

// A routine that joins or leaves the list touches only its own row; the row reports the routine
// as it was last given.
TEST(RoutineDueTodayPanel, ARoutineThatStaysDueKeepsItsRow)
{
    std::vector<Routine> opened;
    RoutineDueTodayPanel panel([&](const Routine &routine) { opened.push_back(routine); });
    const auto routine = [](qint64 id, const char *title) { return Routine(RoutineFields{.id = id, .title = text(title)}); };
    panel.setRoutines({routine(1, "Su iç"), routine(2, "Okuma")});
    EXPECT_FALSE(panel.findChild<QPushButton *>(u"routine-due-today-2"_s)) << "a closed panel builds no rows";
    panel.toggle();
    auto *reading = panel.findChild<QPushButton *>(u"routine-due-today-2"_s);
    ASSERT_TRUE(reading);
    panel.setRoutines({routine(2, "Kitap okuma"), routine(3, "Esneme")});
    EXPECT_FALSE(panel.findChild<QWidget *>(u"routine-due-today-1"_s));
    EXPECT_EQ(panel.findChild<QPushButton *>(u"routine-due-today-2"_s), reading);
    EXPECT_TRUE(panel.findChild<QWidget *>(u"routine-due-today-3"_s));
    EXPECT_EQ(reading->findChild<QLabel *>(u"routine-due-today-row-title"_s)->text(), u"Kitap okuma"_s);
    reading->click();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened.front().title(), u"Kitap okuma"_s);
}

TEST(RoutinesPage, TheWorkspacesRoutineGoesFirst)
{
    RoutinesPageHarness screen;
    screen.routine("Su iç");
    screen.routine("Kitap oku");
    const qint64 third = screen.routine("Esneme");
    screen.start(kOneColumn, third);
    EXPECT_EQ(titles(screen), (QStringList{u"Esneme"_s, u"Su iç"_s, u"Kitap oku"_s}));
}

// The form stacks below 760 px of row; the list is one column below 900 px of body, two lanes of
// dense cards from 900 px.
TEST(RoutinesPage, OneColumnBelowNineHundredAndTwoLanesFromThere)
{
    const int margins = 48;
    const struct {
        int width;
        bool formInOneRow;
        int lanes;
        bool dense;
    } cases[] = {{759 + margins, false, 1, false}, {760 + margins, true, 1, false},
                 {899 + margins, true, 1, false},  {900 + margins, true, 2, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        RoutinesPageHarness screen;
        const qint64 first = screen.routine("Su iç");
        screen.routine("Kitap oku");
        screen.container->controller(routineAdvancedModeProvider)->setAdvanced(true);
        screen.start(QSize(c.width, 900));
        const auto *form = screen.find<RoutineComposer>(u"routine-workspace-header-primary"_s);
        ASSERT_TRUE(form);
        EXPECT_EQ(form->isOneRow(), c.formInOneRow);
        EXPECT_EQ(screen.find<StableLanesView>(u"routines-list"_s)->laneCount(), c.lanes);
        ASSERT_TRUE(screen.card(first));
        EXPECT_EQ(screen.card(first)->sources().dense, c.dense);
    }
}

// A long list builds its cards, and in the advanced view their bodies, only as they come near
// the view: the first frame only those it shows, the screen around it right after, and a card
// that a scroll brings near in that turn, before it is drawn. A card not built yet holds a built
// card's height, so the scroll range stays as the cards are built.
TEST(RoutinesPage, OnlyTheCardsInOrNearTheViewAreBuilt)
{
    RoutinesPageHarness screen;
    std::vector<qint64> ids;
    for (int i = 0; i < 30; ++i)
        ids.push_back(screen.routine("Su iç"));
    screen.container->controller(routineAdvancedModeProvider)->setAdvanced(true);
    screen.start(QSize(kOneColumn.width(), 700));
    const auto builtCards = [&] {
        return std::ranges::count_if(ids, [&](qint64 id) { return screen.card(id) != nullptr; });
    };
    EXPECT_TRUE(screen.inCard(ids.front(), "routine-heatmap"));
    EXPECT_TRUE(screen.shows(screen.inCard(ids.front(), "routine-add-repetition")));
    EXPECT_FALSE(screen.card(ids.back()));
    const auto nearView = builtCards();
    EXPECT_GE(nearView, 2);
    EXPECT_LT(nearView, 10);

    QScrollBar *bar = screen.find<QScrollArea>(u"routines-scroll"_s)->verticalScrollBar();
    // The range to keep is the one of the settled page, after the cards in view took their bodies.
    screen.settle();
    const int range = bar->maximum();
    EXPECT_GT(range, 20 * 400) << "the cards not built take their room";
    bar->setValue(bar->maximum());
    ASSERT_TRUE(screen.card(ids.back())) << "built on the scroll itself";
    EXPECT_FALSE(screen.card(ids[15])) << "the middle of the list is never built";
    // The page fills the bodies of the cards in reach one a turn, after the scroll itself.
    screen.settle();
    EXPECT_TRUE(screen.inCard(ids.back(), "routine-heatmap"));
    EXPECT_EQ(bar->maximum(), range);
    EXPECT_EQ(bar->value(), bar->maximum()) << "the view stays at the end";
    EXPECT_TRUE(screen.shows(screen.inCard(ids.back(), "routine-add-repetition")));
}

// A card built in the simple view keeps a placeholder in place of its advanced body until it
// comes near the view; back in the simple view, no card keeps the room of a body it built.
TEST(RoutinesPage, ACardFarFromTheViewWaitsForItsAdvancedBody)
{
    RoutinesPageHarness screen;
    std::vector<qint64> ids;
    for (int i = 0; i < 12; ++i)
        ids.push_back(screen.routine("Su iç"));
    screen.start(QSize(kOneColumn.width(), 700));
    QScrollBar *bar = screen.find<QScrollArea>(u"routines-scroll"_s)->verticalScrollBar();
    bar->setValue(bar->maximum());
    screen.settle();
    ASSERT_TRUE(screen.card(ids.front()));
    ASSERT_TRUE(screen.card(ids.back()));

    bar->setValue(0);
    screen.container->controller(routineAdvancedModeProvider)->setAdvanced(true);
    screen.settle();
    EXPECT_TRUE(screen.inCard(ids.front(), "routine-heatmap"));
    EXPECT_TRUE(screen.inCard(ids.back(), "routine-body-placeholder"));
    bar->setValue(bar->maximum());
    EXPECT_FALSE(screen.inCard(ids.back(), "routine-body-placeholder")) << "built on the scroll itself";
    EXPECT_TRUE(screen.inCard(ids.back(), "routine-heatmap"));

    screen.container->controller(routineAdvancedModeProvider)->setAdvanced(false);
    screen.settle();
    for (const qint64 id : {ids.front(), ids[6], ids.back()}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(screen.inCard(id, "routine-body-placeholder")) << "the simple view keeps no placeholder";
        EXPECT_LT(screen.card(id)->height(), 300);
    }
}

TEST(RoutinesPage, AFailedLoadShowsTheErrorView)
{
    RoutinesPageHarness screen;
    screen.files.execute(u"ALTER TABLE routines RENAME TO routines_gone"_s);
    screen.start();
    EXPECT_EQ(screen.labelText(u"routine-count"_s), u"Yükleniyor…"_s);
    EXPECT_TRUE(screen.labelText(u"routines-error"_s).startsWith(u"Rutinler yüklenemedi: "_s));
    EXPECT_TRUE(screen.shows(screen.find(u"routines-error"_s)));
}

} // namespace orvel::routines_page_test
