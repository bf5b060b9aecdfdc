/*
 * Runs the weekly goal section as a user meets it, over a real SQLite test database and a clock
 * the test moves by hand. Tests seed categories, goals and tracked time as rows, open the section,
 * then act through its buttons, menu and dialogs. Results are checked on both sides: in the labels
 * on screen and in the stored rows. Seeding comes before opening in these tests, because opening
 * loads the plan and may create the week's goal. Plans and saves arrive asynchronously, so the
 * helpers settle or poll before a text is read.
 */
#include "providers/core_providers.h"
#include "providers/focus/fake_focus_timer_environment.h"
#include "providers/focus/focus_timer_providers.h"
#include "providers/provider_test_support.h"
#include "providers/shell/shell_providers.h"
#include "providers/store_providers.h"
#include "ui/theme/scoped_application_theme.h"
#include "ui/widgets/snack_bar_overlay.h"
#include "ui/widgets/widget_screenshot.h"
#include "data/planner_test_database.h"
#include "data/repositories/sqlite_focus_weekly_goal_repository.h"
#include "features/focus/goals/weekly_goal_section.h"
#include "features/focus/goals/weekly_goal_section_parts.h"
#include "services/diagnostics/local_diagnostics.h"
#include "services/focus_timer/focus_timer_fakes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvel::weekly_goal_section_test {

// Monday of the week the clock stands in, and the one before it.
const QDate kThisMonday(2026, 3, 16);
const QDate kLastMonday(2026, 3, 9);

// The section over a real database. The focus timer and the weekly goal store share one clock
// in the test's hand, Monday 16.03.2026 09:00 UTC, so the week is the same in every zone.
struct Section : testing::FakeFocusTimerEnvironment {
    // The stretch sits below the place where open() inserts the section, so spare window height
    // goes to the stretch and does not pull the cards apart.
    Section() : FakeFocusTimerEnvironment(Instant::utc(2026, 3, 16, 9)), theme(OrvelTheme::light())
    {
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(16, 16, 16, 16);
        column->addStretch(1);
    }

    qint64 category(const QString &name) { return files.insertCategory(name); }
    qint64 platform(const QString &name)
    {
        // Gives back the id of the new row, for use in a goal's platform scope.
        return files.database().exclusive([&](SqlConnection &db) {
            return db.insert(u"creator_platforms"_s, {{u"name"_s, name}, {u"created_at"_s, u"2026-01-01T00:00:00.000Z"_s}});
        });
    }
    // Stores a finished session directly, without the timer. The end is worked out from start and
    // length, so the two columns cannot disagree.
    void tracked(qint64 categoryId, const Instant &start, qint64 seconds)
    {
        files.execute(u"INSERT INTO category_time_entries (category_id, started_at, ended_at, duration_seconds) "
                      "VALUES (?, ?, ?, ?)"_s,
                      {categoryId, start.toIsoString(), start.addSeconds(seconds).toIsoString(), seconds});
    }
    // Fills in what ties a goal to its week: local midnight of that Monday and the sync id derived
    // from it. Values a caller sets for those fields or the timestamps are overwritten.
    void goal(const QDate &monday, FocusWeeklyGoalFields fields)
    {
        fields.weekStart = localMidnight(monday);
        fields.syncId = focusWeeklyGoalSyncId(fields.weekStart);
        fields.createdAt = fields.updatedAt = Instant::utc(2026, 3, 1);
        files.database().exclusive(
            [&](SqlConnection &db) { db.insert(u"focus_weekly_goals"_s, FocusWeeklyGoal(fields).toDatabaseMap()); });
    }
    // Reads the database and not the screen, so a test can tell what was saved from what is merely
    // shown. The column name is joined into the SQL because a name cannot be bound as a parameter.
    SqlValue stored(const QString &column)
    {
        return files.value(u"SELECT "_s + column + u" FROM focus_weekly_goals WHERE week_start = '2026-03-16'"_s);
    }
    // Needs this week's row to exist, since it takes the first row without checking; open() or
    // goal() has to come first.
    FocusWeeklyGoal current()
    {
        return FocusWeeklyGoal::fromDatabaseMap(
            files.query(u"SELECT * FROM focus_weekly_goals WHERE week_start = '2026-03-16'"_s).front());
    }
    // A missing key and a null value both come back as an empty optional, which the debt tests
    // read as "not cleared".
    std::optional<QString> setting(const QString &key)
    {
        const auto rows = files.query(u"SELECT value FROM app_settings WHERE key = ?"_s, {key});
        return rows.empty() ? std::nullopt : rows.front().optionalText(u"value"_s);
    }

    // Builds the section `width` wide and waits for its first plan.
    void open(int width = 960)
    {
        // The window is the parent and owns the section; the helper keeps just a guarded pointer.
        section = new WeeklyGoalSection(container, &window);
        static_cast<QVBoxLayout *>(window.layout())->insertWidget(0, section);
        // The 32 pixels make up for the 16 pixel margin on either side, so the section itself gets
        // the asked width.
        window.resize(width + 32, 760);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        // The card exists from the start but stays hidden while the first plan loads, so its
        // visibility marks the end of loading.
        EXPECT_TRUE(testing::waitUntil([&] { return find(u"focus-weekly-target-card"_s)->isVisible(); }));
        testing::settle();
    }

    template <class W = QWidget>
    W *find(const QString &name) const
    {
        // The pointer turns null when a test deletes the section, and the search then yields null
        // with a recorded failure.
        W *found = section ? section->findChild<W *>(name) : nullptr;
        EXPECT_TRUE(found) << name.toStdString();
        return found;
    }
    QString text(const QString &name) const { return find<QLabel>(name)->text(); }
    QString scope() const
    {
        // This label has a class of its own, so text(), which looks for a QLabel, is not used for
        // it. A label that is missing or of another type gives "(none)", which no expected scope
        // equals.
        auto *label = dynamic_cast<WeeklyGoalTwoLineLabel *>(find(u"focus-weekly-limit-scope"_s));
        return label ? label->text() : u"(none)"_s;
    }
    // Visible in the strict sense: a widget inside a hidden card counts as not shown, whatever its
    // own state.
    bool shown(const QString &name) const { return find(name)->isVisible(); }
    QColor colour(const QString &name) const { return find(name)->palette().color(QPalette::WindowText); }
    QColor error() const { return OrvelTheme::light().error(); }
    QString snackBar() { return SnackBarOverlay::of(&window).currentMessage(); }

    // Waits until `name` reads `expected`; true when it came.
    bool reads(const QString &name, const QString &expected)
    {
        // Compared a second time after the wait, so that a timeout reports the text that was
        // really there and not just "false".
        const bool came = testing::waitUntil([&] { return text(name) == expected; });
        EXPECT_EQ(text(name), expected);
        return came;
    }
    void click(const QString &name)
    {
        QTest::mouseClick(find<QAbstractButton>(name), Qt::LeftButton);
        testing::settle();
    }
    // Opens the limit card's menu and chooses the entry `name`.
    void chooseLimitEntry(const QString &name)
    {
        click(u"focus-weekly-limit-edit"_s);
        auto *menu = find<QMenu>(u"focus-weekly-limit-menu"_s);
        ASSERT_TRUE(testing::waitUntil([&] { return menu->isVisible(); }));
        QAction *entry = menu->findChild<QAction *>(name);
        ASSERT_TRUE(entry);
        // The entry is triggered directly and not clicked. That does not close the popup, so the
        // menu is hidden by hand before the next step; left open, it would take the following
        // mouse clicks.
        entry->trigger();
        menu->hide();
        testing::settle();
    }
    QDialog *openDialog(const QString &name)
    {
        QDialog *dialog = nullptr;
        EXPECT_TRUE(testing::waitUntil([&] {
            // A dialog that was closed earlier may still be a child of the window under the same
            // name, as when the editor is opened twice in one test. Hidden ones are therefore
            // skipped. After a timeout the result is null and the failure carries the name.
            for (QDialog *open : window.findChildren<QDialog *>(name))
                if (open->isVisible())
                    dialog = open;
            return dialog != nullptr;
        })) << name.toStdString();
        return dialog;
    }
    // Works on the dialog alone and not on the section, so it can still be used after the section
    // has been deleted.
    void press(QDialog *dialog, const QString &button)
    {
        QTest::mouseClick(dialog->findChild<QPushButton *>(button), Qt::LeftButton);
        testing::settle();
    }
    void answer(const QString &confirmation, bool yes)
    {
        // The question's dialog and its two buttons share one name prefix, so a single string
        // finds all three.
        press(openDialog(confirmation + u"-dialog"_s), confirmation + (yes ? u"-confirm"_s : u"-cancel"_s));
    }
    void type(QDialog *dialog, const QString &field, const QString &text)
    {
        auto *edit = dialog->findChild<QLineEdit *>(field);
        ASSERT_TRUE(edit) << field.toStdString();
        edit->setFocus();
        // No Backspace follows, as the first typed key replaces the selection. With an empty text
        // nothing would be typed and the old value would stay.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, text);
    }
    // The target edited through the editor: hours and minutes typed, then "Kaydet".
    void editTarget(const QString &hours, const QString &minutes)
    {
        click(u"focus-weekly-target-edit"_s);
        QDialog *editor = openDialog(u"focus-weekly-goal-editor"_s);
        type(editor, u"focus-weekly-editor-hours"_s, hours);
        type(editor, u"focus-weekly-editor-minutes"_s, minutes);
        press(editor, u"focus-weekly-editor-save"_s);
    }
    // One second more on the running timer.
    void tick()
    {
        // The clock has to move before the tick goes out, since the tick makes listeners read the
        // time; the other way round the figures would lag a second behind.
        clocks.advance(1s);
        tickers.tick();
        testing::settle();
    }
    void screenshot(const QString &name)
    {
        testing::settle();
        EXPECT_TRUE(testing::saveScreenshot(*section, name));
    }

    // Declared before the container because its bindings refer to this database, which must be
    // there first and go last. The window comes after the container, so the widgets are destroyed
    // while the providers still exist.
    testing::PlannerTestDatabase files;
    // The repository gets the clock that also drives the timer environment. Moving that one clock
    // therefore changes the running time and the current week together.
    ProviderContainer container{{appDatabaseBinding(files.database()), binding(),
                                 focusWeeklyGoalRepositoryProvider.bind(
                                     std::make_shared<SqliteFocusWeeklyGoalRepository>(files.database(), clocks.clock()))}};
    testing::ScopedApplicationTheme theme;
    QWidget window;
    // Guarded because the window owns the section and one test deletes it early; a plain pointer
    // would be left dangling.
    QPointer<WeeklyGoalSection> section;
};

// Last week: a target of 2 h and a limit of 1 h on Yazılım, 1 h 30 min tracked, so 30 min of each
// debt is carried. This week: 3 h 30 min and 2 h on Yazılım, 1 h tracked so far.
qint64 weekWithDebts(Section &s)
{
    const qint64 work = s.category(u"Yazılım"_s);
    // In no goal's scope: it makes sure the cards say one category, not two.
    s.category(u"Okuma"_s);
    s.goal(kLastMonday, {.targetSeconds = 7200, .limitSeconds = 3600, .categoryIds = {work}, .limitCategoryIds = {work}});
    s.tracked(work, Instant::utc(2026, 3, 10, 8), 5400);
    s.goal(kThisMonday, {.targetSeconds = 12600, .limitSeconds = 7200, .categoryIds = {work}, .limitCategoryIds = {work}});
    // From 06:00 to 07:00 UTC, so it is over by the clock's 09:00. A debt cleared at that moment
    // leaves this hour behind it.
    s.tracked(work, Instant::utc(2026, 3, 16, 6), 3600);
    return work;
}

TEST(WeeklyGoalSection, TheCardsShowTheWeekItsDebtsAndTheLimitsUse)
{
    Section s;
    weekWithDebts(s);
    s.open();
    EXPECT_EQ(s.text(u"focus-weekly-target-week"_s), u"16.03 – 22.03 · 1 kategori"_s);
    EXPECT_FALSE(s.shown(u"focus-weekly-target-live"_s));
    EXPECT_EQ(s.text(u"focus-weekly-target-figures"_s), u"Bu hafta 1 sa 00 dk / 3 sa 30 dk"_s);
    // 3600 / 12600 is 28.57%, rounded to 29.
    EXPECT_EQ(s.text(u"focus-weekly-target-percent"_s), u"29%"_s);
    EXPECT_FALSE(s.shown(u"focus-weekly-target-empty"_s));
    EXPECT_EQ(s.text(u"focus-weekly-target-debt-text"_s), u"Geçmiş çalışma borcu: 30 dk"_s);
    EXPECT_TRUE(s.shown(u"focus-weekly-target-debt-clear"_s));

    // The carried limit debt lowers this week's 2 h to 1 h 30 min.
    EXPECT_EQ(s.text(u"focus-weekly-limit-figures"_s), u"Bu hafta 1 sa 00 dk / 1 sa 30 dk"_s);
    // Measured against the lowered limit: 3600 / 5400 is 66.7%, shown as 67. Against the full 2 h
    // it would be 50%. What remains is 5400 - 3600 = 1800 s.
    EXPECT_EQ(s.text(u"focus-weekly-limit-usage"_s), u"67%"_s);
    EXPECT_NE(s.colour(u"focus-weekly-limit-usage"_s), s.error());
    EXPECT_EQ(s.text(u"focus-weekly-limit-remaining"_s), u"Sınırdan kalan: 30 dk"_s);
    EXPECT_FALSE(s.shown(u"focus-weekly-limit-exceeded"_s));
    EXPECT_FALSE(s.shown(u"focus-weekly-limit-unlimited"_s));
    EXPECT_EQ(s.text(u"focus-weekly-limit-debt"_s),
              u"Devreden sınır borcu: 30 dk · bu haftanın kullanılabilir sınırı düşürüldü"_s);
    // The debt is in the error colour although the use above it is not: the limit still holds, but
    // a debt is carried.
    EXPECT_EQ(s.colour(u"focus-weekly-limit-debt"_s), s.error());
    EXPECT_EQ(s.scope(), u"Yazılım"_s);
    s.screenshot(u"weekly_goal_section_wide"_s);
}

TEST(WeeklyGoalSection, NinetySecondsOverTheLimit)
{
    Section s;
    const qint64 work = s.category(u"Yazılım"_s);
    // The limit has no scope of its own and so counts the target's category. That one session of
    // 3690 s fills the target and passes the limit by 90 s.
    s.goal(kThisMonday, {.targetSeconds = 3600, .limitSeconds = 3600, .categoryIds = {work}});
    s.tracked(work, Instant::utc(2026, 3, 16, 6), 3690);
    s.open(600);
    EXPECT_EQ(s.text(u"focus-weekly-target-percent"_s), u"100%"_s) << "the target share stops at 100";
    EXPECT_EQ(s.text(u"focus-weekly-limit-figures"_s), u"Bu hafta 1 sa 01 dk / 1 sa 00 dk"_s);
    // Over the limit the percentage gives way to the overrun, 90 s cut to whole minutes, and the
    // line with the remaining time is hidden.
    EXPECT_EQ(s.text(u"focus-weekly-limit-usage"_s), u"+1 dk"_s);
    EXPECT_EQ(s.colour(u"focus-weekly-limit-usage"_s), s.error());
    auto *bar = s.find<QProgressBar>(u"focus-weekly-limit-bar"_s);
    // A progress bar cannot go past its maximum, so the overrun shows through the full bar and its
    // colour.
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(bar->palette().color(QPalette::Highlight), s.error());
    EXPECT_TRUE(s.shown(u"focus-weekly-limit-exceeded"_s));
    EXPECT_EQ(s.text(u"focus-weekly-limit-exceeded-text"_s),
              u"Haftalık sınır aşıldı: 1 dk. Bu süre devreden borca eklenecek."_s);
    EXPECT_TRUE(s.find(u"focus-weekly-limit-exceeded"_s)->findChildren<QToolButton *>().isEmpty())
        << "the exceeded notice has no clear button";
    EXPECT_FALSE(s.shown(u"focus-weekly-limit-remaining"_s));
    s.screenshot(u"weekly_goal_section_over_limit_narrow"_s);
}

TEST(WeeklyGoalSection, AGoalWithoutTargetOrLimitSaysSoAndStillShowsTheLimitDebt)
{
    Section s;
    const qint64 work = s.category(u"Yazılım"_s);
    // Last week had a limit and no target: 5400 - 3600 = 1800 s of limit debt is carried, and no
    // target debt can arise.
    s.goal(kLastMonday, {.limitSeconds = 3600, .categoryIds = {work}, .limitCategoryIds = {work}});
    s.tracked(work, Instant::utc(2026, 3, 10, 8), 5400);
    // A stored goal with nothing in it, so the cards meet a row whose target, limit and scopes are
    // all empty.
    s.goal(kThisMonday, {});
    s.open();
    EXPECT_TRUE(s.shown(u"focus-weekly-target-empty"_s));
    EXPECT_EQ(s.text(u"focus-weekly-target-empty"_s),
              u"Henüz haftalık hedef belirlenmedi. Kapsamı seçip hedef saatini ayarlayın."_s);
    EXPECT_FALSE(s.shown(u"focus-weekly-target-figures"_s));
    EXPECT_FALSE(s.shown(u"focus-weekly-target-debt"_s));
    EXPECT_EQ(s.text(u"focus-weekly-target-week"_s), u"16.03 – 22.03 · kapsam yok"_s);
    EXPECT_TRUE(s.shown(u"focus-weekly-limit-unlimited"_s));
    EXPECT_EQ(s.text(u"focus-weekly-limit-unlimited"_s), u"Sınırsız"_s);
    EXPECT_FALSE(s.shown(u"focus-weekly-limit-figures"_s));
    EXPECT_EQ(s.scope(), u"Hedef kapsamı"_s);
    EXPECT_TRUE(s.shown(u"focus-weekly-limit-debt"_s)) << "a limit debt shows without a limit too";
    EXPECT_EQ(s.text(u"focus-weekly-limit-debt"_s),
              u"Devreden sınır borcu: 30 dk · bu haftanın kullanılabilir sınırı düşürüldü"_s);
}

TEST(WeeklyGoalSection, TheCardsStandSideBySideFrom900Pixels)
{
    // The two widths on either side of the switch, each in a new section, so neither layout is
    // influenced by the one before.
    for (const int width : {899, 900}) {
        SCOPED_TRACE(width);
        Section s;
        s.open(width);
        // Everything below rests on the exact width; if the window system gave another one, the
        // test stops here.
        ASSERT_EQ(s.section->width(), width);
        const QRect target = s.find(u"focus-weekly-target-card"_s)->geometry();
        const QRect limit = s.find(u"focus-weekly-limit-card"_s)->geometry();
        if (width < 900) {
            EXPECT_TRUE(s.section->findChild<QWidget *>(u"focus-weekly-stack"_s));
            EXPECT_GT(limit.top(), target.bottom());
            EXPECT_EQ(limit.width(), width);
        } else {
            EXPECT_TRUE(s.section->findChild<QWidget *>(u"focus-weekly-columns"_s));
            EXPECT_EQ(limit.top(), target.top());
            EXPECT_GT(limit.left(), target.right());
            // The width left after the gap may not divide evenly, so the halves may differ by one
            // pixel.
            EXPECT_LE(std::abs(limit.width() - target.width()), 1);
        }
    }
}

TEST(WeeklyGoalSection, TheEditorStoresTheTargetOfTheCurrentMonday)
{
    Section s;
    const qint64 work = s.category(u"Yazılım"_s);
    s.open();
    // No goal was seeded, so the row read here was created by opening the section. It covers the
    // one category there is, which is why the week line counts 1.
    ASSERT_EQ(s.stored(u"target_seconds"_s).toInteger(), 0) << "the store made this week's goal";
    ASSERT_EQ(s.text(u"focus-weekly-target-week"_s), u"16.03 – 22.03 · 1 kategori"_s);

    s.click(u"focus-weekly-target-edit"_s);
    QDialog *editor = s.openDialog(u"focus-weekly-goal-editor"_s);
    s.type(editor, u"focus-weekly-editor-hours"_s, u"1"_s);
    s.type(editor, u"focus-weekly-editor-minutes"_s, u"30"_s);
    // A new week's goal counts every category; the click takes Yazılım out.
    auto *row = editor->findChild<QWidget *>(u"focus-weekly-editor-categories-"_s + QString::number(work));
    ASSERT_TRUE(row);
    // Aimed at the box on the left edge, as a click in the row's centre could miss it.
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(8, row->height() / 2));
    s.press(editor, u"focus-weekly-editor-save"_s);
    // Waits for the new plan to reach the label; the database checks that follow then read a
    // finished save.
    EXPECT_TRUE(s.reads(u"focus-weekly-target-figures"_s, u"Bu hafta 0 sn / 1 sa 30 dk"_s));
    EXPECT_EQ(s.stored(u"target_seconds"_s).toInteger(), 5400);
    EXPECT_TRUE(s.current().categoryIds().empty());
    EXPECT_EQ(s.text(u"focus-weekly-target-week"_s), u"16.03 – 22.03 · kapsam yok"_s);
    EXPECT_EQ(s.snackBar(), u""_s) << "a success says nothing";

    // More than the store accepts is saved as the most it accepts, and shown so.
    s.editTarget(u"8760"_s, u"59"_s);
    EXPECT_TRUE(s.reads(u"focus-weekly-target-figures"_s, u"Bu hafta 0 sn / 8760 sa 00 dk"_s));
    EXPECT_EQ(s.stored(u"target_seconds"_s).toInteger(), 31536000);

    // "Vazgeç" keeps what is stored.
    s.click(u"focus-weekly-target-edit"_s);
    editor = s.openDialog(u"focus-weekly-goal-editor"_s);
    s.type(editor, u"focus-weekly-editor-hours"_s, u"2"_s);
    s.press(editor, u"focus-weekly-editor-cancel"_s);
    EXPECT_EQ(s.stored(u"target_seconds"_s).toInteger(), 31536000);

    // The limit's menu entry opens the limit half; an empty limit scope takes the target's.
    s.chooseLimitEntry(u"focus-weekly-limit-menu-edit"_s);
    editor = s.openDialog(u"focus-weekly-goal-editor"_s);
    // The minutes were empty because there was no limit, so 2 hours make 7200 s. The target scope
    // was emptied above, so there is nothing to borrow and the use stays at 0%.
    s.type(editor, u"focus-weekly-editor-limit-hours"_s, u"2"_s);
    s.press(editor, u"focus-weekly-editor-save"_s);
    EXPECT_TRUE(s.reads(u"focus-weekly-limit-figures"_s, u"Bu hafta 0 sn / 2 sa 00 dk"_s));
    EXPECT_EQ(s.stored(u"limit_seconds"_s).toInteger(), 7200);
    EXPECT_EQ(s.stored(u"target_seconds"_s).toInteger(), 31536000);
    EXPECT_EQ(s.text(u"focus-weekly-limit-usage"_s), u"0%"_s);
}

TEST(WeeklyGoalSection, ASaveTheStoreRefusesShowsWhyAndKeepsTheGoal)
{
    Section s;
    s.open();
    s.click(u"focus-weekly-target-edit"_s);
    QDialog *editor = s.openDialog(u"focus-weekly-goal-editor"_s);
    s.type(editor, u"focus-weekly-editor-hours"_s, u"4"_s);
    // The editor still holds the goal of 16.03, while the current Monday is now 23.03. The store
    // accepts changes to the current week alone, so the save is turned down and the old row keeps
    // its 0.
    s.clocks.advance(std::chrono::hours(24 * 7)); // the week turned while the editor was open
    s.press(editor, u"focus-weekly-editor-save"_s);
    EXPECT_EQ(s.snackBar(), u"Haftalık ayar kaydedilemedi: Yalnızca mevcut haftanın hedefi düzenlenebilir."_s);
    EXPECT_EQ(s.stored(u"target_seconds"_s).toInteger(), 0);
}

// Regression: the editor of a second window wrote its stale limit back over the other one's.
// It now writes the half it edits over the goal as stored; the same field changed in both is
// refused with the reason.
TEST(WeeklyGoalSection, AnEditorOpenedBeforeAnotherWindowsSaveKeepsThatSave)
{
    Section s;
    s.open();
    s.click(u"focus-weekly-target-edit"_s);
    QDialog *editor = s.openDialog(u"focus-weekly-goal-editor"_s);
    // Plays the other window's save. It changes the limit, which the open editor does not edit, so
    // both changes have to survive.
    s.files.execute(u"UPDATE focus_weekly_goals SET limit_seconds = 3600 WHERE week_start = '2026-03-16'"_s);
    s.type(editor, u"focus-weekly-editor-hours"_s, u"5"_s);
    s.press(editor, u"focus-weekly-editor-save"_s);
    EXPECT_TRUE(s.reads(u"focus-weekly-target-figures"_s, u"Bu hafta 0 sn / 5 sa 00 dk"_s));
    EXPECT_EQ(s.snackBar(), u""_s);
    EXPECT_EQ(s.stored(u"target_seconds"_s).toInteger(), 5 * 3600);
    EXPECT_EQ(s.stored(u"limit_seconds"_s).toInteger(), 3600);

    s.click(u"focus-weekly-target-edit"_s);
    editor = s.openDialog(u"focus-weekly-goal-editor"_s);
    // This time the other save hits the edited field. The editor opened at 18000, the row now says
    // 7200 and 21600 is typed: since the stored value is not the one the editor started from, the
    // save is refused and 7200 stays.
    s.files.execute(u"UPDATE focus_weekly_goals SET target_seconds = 7200 WHERE week_start = '2026-03-16'"_s);
    s.type(editor, u"focus-weekly-editor-hours"_s, u"6"_s);
    s.press(editor, u"focus-weekly-editor-save"_s);
    EXPECT_EQ(s.snackBar(),
              u"Haftalık ayar kaydedilemedi: Haftalık hedef başka yerde değişti. Güncel kaydı yeniden açın."_s);
    EXPECT_EQ(s.stored(u"target_seconds"_s).toInteger(), 7200);
}

TEST(WeeklyGoalSection, ClearingADebtAsksFirstAndWritesTheMoment)
{
    Section s;
    weekWithDebts(s);
    s.open();
    const QString limitKey = u"focus_weekly_limit_debt_cleared_at"_s;

    // The question is answered in three ways, cancel, Escape and confirm, and the setting must
    // stay absent until the last. It would be present after a wrong first answer, so the order
    // matters.
    s.chooseLimitEntry(u"focus-weekly-limit-menu-clear-debt"_s);
    QDialog *question = s.openDialog(u"focus-weekly-limit-debt-confirm-dialog"_s);
    EXPECT_EQ(question->windowTitle(), u"Sınır borcunu temizle?"_s);
    s.press(question, u"focus-weekly-limit-debt-confirm-cancel"_s);
    EXPECT_FALSE(s.setting(limitKey));

    s.chooseLimitEntry(u"focus-weekly-limit-menu-clear-debt"_s);
    QTest::keyClick(s.openDialog(u"focus-weekly-limit-debt-confirm-dialog"_s), Qt::Key_Escape);
    testing::settle();
    EXPECT_FALSE(s.setting(limitKey)) << "a dismissal answers no";

    s.chooseLimitEntry(u"focus-weekly-limit-menu-clear-debt"_s);
    s.answer(u"focus-weekly-limit-debt-confirm"_s, true);
    ASSERT_TRUE(s.setting(limitKey));
    // The moment is the test clock's 09:00, compared as an instant because the stored text may be
    // written in another form.
    EXPECT_TRUE(Instant::parse(*s.setting(limitKey)).isAtSameMomentAs(Instant::utc(2026, 3, 16, 9)));
    // The week's limit counts from the clearing on, at its full size.
    EXPECT_TRUE(s.reads(u"focus-weekly-limit-figures"_s, u"Bu hafta 0 sn / 2 sa 00 dk"_s));
    EXPECT_FALSE(s.shown(u"focus-weekly-limit-debt"_s));

    s.click(u"focus-weekly-target-debt-clear"_s);
    QDialog *target = s.openDialog(u"focus-weekly-target-debt-confirm-dialog"_s);
    EXPECT_EQ(target->windowTitle(), u"Çalışma borcunu temizle?"_s);
    s.press(target, u"focus-weekly-target-debt-confirm-confirm"_s);
    EXPECT_TRUE(s.setting(u"focus_weekly_target_debt_cleared_at"_s));
    // Polled, since the card hides its debt row when the next plan arrives and not at the moment
    // the setting is written.
    EXPECT_TRUE(testing::waitUntil([&] { return !s.shown(u"focus-weekly-target-debt"_s); }));
    EXPECT_EQ(s.snackBar(), u""_s);
}

TEST(WeeklyGoalSection, AClearingTheStoreRefusesShowsWhy)
{
    Section s;
    s.open();
    // The trigger aborts the insert into app_settings, the table where a clearing is recorded, so
    // the command fails inside SQLite while the rest of the database works.
    s.files.execute(u"CREATE TRIGGER refuse_settings BEFORE INSERT ON app_settings "
                    "BEGIN SELECT RAISE(ABORT, 'ayar yazılamadı'); END"_s);
    // No debt is carried here; the entry can be chosen all the same and leads to the write.
    s.chooseLimitEntry(u"focus-weekly-limit-menu-clear-debt"_s);
    s.answer(u"focus-weekly-limit-debt-confirm"_s, true);
    // The lead-in and the reason are checked apart, and the whole message is printed on failure,
    // so that further detail in it does not break the test.
    EXPECT_TRUE(s.snackBar().startsWith(u"Borç temizlenemedi: "_s)) << s.snackBar().toStdString();
    EXPECT_TRUE(s.snackBar().contains(u"Veritabanı bu değişikliği kabul etmedi"_s)) << s.snackBar().toStdString();
    EXPECT_FALSE(s.setting(u"focus_weekly_limit_debt_cleared_at"_s));
}

TEST(WeeklyGoalSection, ARunningTimerMovesTheFiguresInPlace)
{
    Section s;
    const qint64 work = s.category(u"Yazılım"_s);
    const qint64 reading = s.category(u"Okuma"_s);
    s.goal(kThisMonday, {.targetSeconds = 3600, .limitSeconds = 7200, .categoryIds = {work}});
    // 3540 s is 59 minutes, one minute short of the target, so 60 ticks of the timer reach it
    // exactly.
    s.tracked(work, Instant::utc(2026, 3, 16, 6), 3540);
    s.open();
    // The timer is started with a whole Category, so the seeded row is read back and turned into
    // one.
    const auto categoryOf = [&](qint64 id) {
        return Category::fromDatabaseMap(s.files.query(u"SELECT * FROM categories WHERE id = ?"_s, {id}).front());
    };
    auto &timer = *s.container.controller(focusTimerProvider);

    // A timer outside the scope adds nothing.
    timer.startCategory(categoryOf(reading));
    s.tick();
    EXPECT_FALSE(s.shown(u"focus-weekly-target-live"_s));
    EXPECT_EQ(s.text(u"focus-weekly-target-figures"_s), u"Bu hafta 59 dk / 1 sa 00 dk"_s);
    // The second on Okuma ends here, and being outside the scope it leaves the 59 minutes as they
    // are.
    timer.stop();
    testing::settle();

    timer.startCategory(categoryOf(work));
    s.tick();
    EXPECT_TRUE(s.shown(u"focus-weekly-target-live"_s));
    EXPECT_EQ(s.text(u"focus-weekly-target-live"_s), u"Devam eden kronometre anlık yansıyor · durdurulunca kaydedilir"_s);
    QLabel *figures = s.find<QLabel>(u"focus-weekly-target-figures"_s);
    // Taken once the live notice is up, so that its appearance is not counted as growth. The label
    // pointer and this number are compared again after the minute has run.
    const qsizetype widgets = s.section->findChildren<QWidget *>().size();
    EXPECT_EQ(figures->text(), u"Bu hafta 59 dk / 1 sa 00 dk"_s);
    // Starts at 2 because one tick has already run: 3540 + 1 still reads 59 dk, and 3540 + 60 =
    // 3600 turns it into 1 sa 00 dk.
    for (int second = 2; second <= 60; ++second)
        s.tick();
    EXPECT_EQ(figures->text(), u"Bu hafta 1 sa 00 dk / 1 sa 00 dk"_s) << "the same label, moved on";
    EXPECT_EQ(s.text(u"focus-weekly-target-percent"_s), u"100%"_s);
    EXPECT_EQ(s.text(u"focus-weekly-limit-figures"_s), u"Bu hafta 1 sa 00 dk / 2 sa 00 dk"_s)
        << "the limit borrows the target's scope";
    EXPECT_EQ(s.section->findChildren<QWidget *>().size(), widgets) << "no widget is made per second";
    EXPECT_EQ(s.find<QLabel>(u"focus-weekly-target-figures"_s), figures);
    s.screenshot(u"weekly_goal_section_running_timer"_s);

    // Stopped, the session is stored and the stored plan says the same.
    timer.stop();
    // When the live notice goes, the time has moved from the running timer to a stored session.
    // The figures must stay at one hour: counting both would show more, losing one would show
    // less.
    EXPECT_TRUE(testing::waitUntil([&] { return !s.shown(u"focus-weekly-target-live"_s); }));
    EXPECT_TRUE(s.reads(u"focus-weekly-target-figures"_s, u"Bu hafta 1 sa 00 dk / 1 sa 00 dk"_s));
}

TEST(WeeklyGoalSection, TheCreatorSwitchDecidesWhetherPlatformsCount)
{
    Section s;
    const qint64 youtube = s.platform(u"YouTube"_s);
    const qint64 podcast = s.platform(u"Podcast"_s);
    // The target counts both platforms, the limit just Podcast, so the two scopes can be told
    // apart on the cards.
    s.goal(kThisMonday, {.limitSeconds = 3600, .platformIds = {youtube, podcast}, .limitPlatformIds = {podcast}});
    s.open();
    EXPECT_TRUE(s.reads(u"focus-weekly-target-week"_s, u"16.03 – 22.03 · 2 platform"_s));
    EXPECT_TRUE(testing::waitUntil([&] { return s.scope() == u"Podcast"_s; })) << s.scope().toStdString();

    // The goal row is not touched; its platform ids merely stop counting. The target then has no
    // scope at all, and the limit falls back to the words for the target's scope.
    s.container.controller(creatorFeatureProvider)->setEnabled(false);
    EXPECT_TRUE(s.reads(u"focus-weekly-target-week"_s, u"16.03 – 22.03 · kapsam yok"_s));
    EXPECT_EQ(s.scope(), u"Hedef kapsamı"_s) << "the limit's own platforms are not counted";
}

TEST(WeeklyGoalSection, LoadingThenTheErrorOfAPlanThatCannotBeComputed)
{
    Section s;
    // Without the table the plan cannot be read, which forces the error state.
    s.files.execute(u"DROP TABLE focus_weekly_goals"_s);
    // Built directly, because open() waits for a target card that does not come up here.
    s.section = new WeeklyGoalSection(s.container, &s.window);
    // The window is not shown in this test, so isVisible() would be false for all of them.
    // isVisibleTo() asks whether a widget would show if the section did.
    const auto showing = [&](const QString &name) { return s.find(name)->isVisibleTo(s.section); };
    // Checked before the event loop has run, while the first load is still pending; the wait below
    // lets it finish and fail.
    EXPECT_TRUE(showing(u"focus-weekly-loading"_s)) << "the first load shows the loading card";
    EXPECT_EQ(s.text(u"focus-weekly-loading-text"_s), u"Haftalık hedef yükleniyor…"_s);
    EXPECT_FALSE(showing(u"focus-weekly-target-card"_s));
    EXPECT_TRUE(testing::waitUntil([&] { return showing(u"focus-weekly-error"_s); }));
    EXPECT_FALSE(showing(u"focus-weekly-loading"_s));
    EXPECT_FALSE(showing(u"focus-weekly-target-card"_s));
    EXPECT_EQ(s.text(u"focus-weekly-error-text"_s), u"Haftalık çalışma hedefi yüklenemedi. Yerel veriler korunuyor."_s);
    EXPECT_EQ(s.colour(u"focus-weekly-error-text"_s), s.error());
}

TEST(WeeklyGoalSection, NoCommandRunsForASectionThatIsGone)
{
    // Both kinds of command are tried, since saving an edit and clearing a debt come through
    // different dialogs.
    for (const bool editing : {true, false}) {
        SCOPED_TRACE(editing);
        Section s;
        weekWithDebts(s);
        s.open();
        QDialog *dialog = nullptr;
        if (editing) {
            s.click(u"focus-weekly-target-edit"_s);
            dialog = s.openDialog(u"focus-weekly-goal-editor"_s);
            s.type(dialog, u"focus-weekly-editor-hours"_s, u"9"_s);
        } else {
            s.chooseLimitEntry(u"focus-weekly-limit-menu-clear-debt"_s);
            dialog = s.openDialog(u"focus-weekly-limit-debt-confirm-dialog"_s);
        }
        // The dialog outlives the section, so its answer arrives when nobody is left to act on it.
        // Deleting through the guarded pointer also sets it to null, which keeps the helper from
        // deleting or searching a dead widget.
        delete s.section.data();
        s.press(dialog, editing ? u"focus-weekly-editor-save"_s : u"focus-weekly-limit-debt-confirm-confirm"_s);
        // The target stays at the seeded 12600 although 9 hours, 32400 s, were typed; the debt is
        // not cleared, and no message appears in the window.
        EXPECT_EQ(s.stored(u"target_seconds"_s).toInteger(), 12600);
        EXPECT_FALSE(s.setting(u"focus_weekly_limit_debt_cleared_at"_s));
        EXPECT_EQ(s.snackBar(), u""_s);
    }
}

} // namespace orvel::weekly_goal_section_test
