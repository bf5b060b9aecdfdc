/*
 * Tests the platform goals section through its editor, its option menus and its step buttons, and
 * checks the stored goals and routines beside what the cards show. The harness places the section
 * in a window of its own; goals are seeded through the creator commands, or with SQL where a test
 * needs a state such as an old period. Platforms and goals are seeded before startGoals, so the
 * section's first load finds them. The pure breakpoint functions are checked with plain numbers
 * before the same rule is tried on screen.
 */
#include "features/creator/creation/content_creation_page_fixture.h"

#include "application/routines/routine_commands.h"
#include "providers/store_providers.h"
#include "features/creator/goals/platform_goal_actions.h"
#include "features/creator/goals/platform_goals_section.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace orvel::content_creation_fixture {
namespace {

// The goals section alone in a window over the harness's database.
struct GoalsHarness : ContentCreationHarness {
    PlatformGoalsSection *section = nullptr;

    void startGoals(QSize size = QSize(1200, 700))
    {
        section = new PlatformGoalsSection(container, false);
        showPage(section, size);
        settleGoals();
    }
    void settleGoals()
    {
        // The section ends up with either the empty panel or the cards, so the wait accepts both;
        // waiting for the cards alone would time out in a test without goals.
        EXPECT_TRUE(testing::waitUntil([&] {
            testing::settle();
            return find(u"creator-goals-empty"_s) || find(u"creator-goal-cards"_s);
        }));
        testing::settle();
    }
    qint64 goal(qint64 platformId, const QString &name, qint64 target = 4)
    {
        const auto created = commands()->createPlatformGoal(CreatorPlatformGoal(
            {.platformId = platformId, .name = name, .targetCount = target, .createdAt = Instant::now(), .updatedAt = Instant::now()}));
        // A refused goal fails the test here but does not stop it, and the caller then gets 0 as
        // the id.
        EXPECT_TRUE(created.isSuccess());
        return created.isSuccess() ? created.value().id().value_or(0) : 0;
    }
    QDialog *openNewGoal()
    {
        click(u"creator-goals-add"_s);
        return waitForDialog(u"creator-goal-editor"_s);
    }
};

TEST(PlatformGoalsSection, WithoutAPlatformNoGoalCanBeAdded)
{
    GoalsHarness harness;
    harness.startGoals();
    // This harness has no platform, and a goal needs one to belong to, so the add button is locked
    // and the panel names the missing step.
    EXPECT_FALSE(harness.find<QPushButton>(u"creator-goals-add"_s)->isEnabled());
    auto *empty = harness.find(u"creator-goals-empty"_s);
    ASSERT_TRUE(empty);
    // The hint is searched among the texts of the panel's labels, so the test does not depend on
    // which label carries it; on failure the found texts are printed joined by a bar.
    QStringList texts;
    for (const QLabel *label : empty->findChildren<QLabel *>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(u"Hedef eklemek için önce bir platform oluştur."_s)) << texts.join(u'|').toStdString();
    // The panel offers no action button here either, as it would lead to the same editor that the
    // locked add button keeps shut.
    EXPECT_FALSE(harness.find(u"creator-goals-empty-action"_s));
}

// Blank names and targets that are not whole numbers above 0 keep the editor open; " 7 " is 7.
// With the box ticked the goal links a new routine of its name on every day and its platform.
TEST(PlatformGoalsSection, TheEditorCreatesAndLinksARoutineOfTheGoalsName)
{
    GoalsHarness harness;
    const qint64 youtube = harness.platform(u"YouTube"_s);
    harness.startGoals();
    QDialog *editor = harness.openNewGoal();
    ASSERT_TRUE(editor);
    auto *name = editor->findChild<QLineEdit *>(u"creator-goal-name"_s);
    auto *target = editor->findChild<QLineEdit *>(u"creator-goal-target"_s);
    // Three bad targets (zero, negative, not a number) with a good name, then a blank name with a
    // good target, so each pair has one reason to be refused.
    const std::pair<QString, QString> refused[] = {{u"Video"_s, u"0"_s}, {u"Video"_s, u"-3"_s}, {u"Video"_s, u"abc"_s}, {u"  "_s, u"5"_s}};
    for (const auto &[typed, count] : refused) {
        name->setText(typed);
        target->setText(count);
        ContentCreationHarness::clickIn(editor, u"creator-goal-editor-save"_s);
        EXPECT_TRUE(editor->isVisible()) << typed.toStdString() << " " << count.toStdString();
    }
    // An editor that stays open could still have written something, so the table is checked as
    // well.
    EXPECT_EQ(harness.files.count(u"SELECT COUNT(*) FROM creator_platform_goals"_s), 0);

    name->setText(u"Video"_s);
    target->setText(u" 7 "_s);
    editor->findChild<QCheckBox *>(u"creator-goal-create-routine"_s)->setChecked(true);
    // Ticking the box locks the choice of an existing routine: the goal links one routine, and it
    // is now the one about to be made.
    EXPECT_FALSE(editor->findChild<QComboBox *>(u"creator-goal-routine"_s)->isEnabled());
    ContentCreationHarness::clickIn(editor, u"creator-goal-editor-save"_s);

    const std::vector<SqlRow> goals = harness.files.query(u"SELECT name, target_count, routine_id, platform_id FROM creator_platform_goals"_s);
    ASSERT_EQ(goals.size(), 1u);
    EXPECT_EQ(goals[0].integer(u"target_count"_s), 7);
    EXPECT_EQ(goals[0].integer(u"platform_id"_s), youtube);
    // The routine is read through its repository and not from the section, which shows that it was
    // really stored; its id must be the one in the goal's routine_id.
    const auto routines = harness.container.read(routineRepositoryProvider)->list();
    ASSERT_EQ(routines.size(), 1u);
    EXPECT_EQ(routines[0].title(), u"Video"_s);
    EXPECT_EQ(routines[0].id(), std::optional(goals[0].integer(u"routine_id"_s)));
    // Weekdays are numbered 1 to 7, and a routine made for a goal is scheduled on all seven.
    EXPECT_EQ(routines[0].scheduledWeekdays(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(routines[0].platformIds(), std::vector<qint64>{youtube});
    harness.settleGoals();
    // The text joins the goal's period with the title of the linked routine. It is polled, so the
    // test does not depend on the routine having loaded by the time the section settles.
    EXPECT_TRUE(testing::waitUntil([&] { return harness.text(u"creator-goal-period"_s) == u"Haftalık · Video rutini"_s; }))
        << harness.text(u"creator-goal-period"_s).toStdString();
}

// A goal that cannot be stored takes the routine made for it away again, and says why.
TEST(PlatformGoalsSection, ARefusedGoalLeavesNoRoutine)
{
    GoalsHarness harness;
    const qint64 youtube = harness.platform(u"YouTube"_s);
    const qint64 goal = harness.goal(youtube, u"Shorts"_s);
    harness.startGoals();
    QWidget *row = harness.find(u"creator-goal-"_s + QString::number(goal));
    ASSERT_TRUE(row);
    // Entry 0 of the options menu opens the editor on this goal and entry 1 asks to delete it. The
    // entries are taken by position, so reordering the menu changes what these tests trigger.
    row->findChild<QMenu *>(u"creator-goal-options"_s)->actions().at(0)->trigger();
    QDialog *editor = ContentCreationHarness::waitForDialog(u"creator-goal-editor"_s);
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->findChild<QLineEdit *>(u"creator-goal-name"_s)->text(), u"Shorts"_s);
    // The goal goes away while its editor is open.
    harness.files.execute(u"DELETE FROM creator_platform_goals"_s);
    // With the row gone there is no goal left to update, while the ticked box still asks for a
    // routine. The save therefore fails with a routine already made or about to be made, the case
    // in which one could be left without a goal.
    editor->findChild<QCheckBox *>(u"creator-goal-create-routine"_s)->setChecked(true);
    ContentCreationHarness::clickIn(editor, u"creator-goal-editor-save"_s);
    EXPECT_FALSE(harness.message().isEmpty());
    EXPECT_TRUE(harness.container.read(routineRepositoryProvider)->list().empty());
}

// Editing keeps the goal's manual progress, its period and its creation; deleting asks first and
// leaves the linked routine in place.
TEST(PlatformGoalsSection, EditingKeepsTheProgressAndDeletingKeepsTheRoutine)
{
    GoalsHarness harness;
    const qint64 youtube = harness.platform(u"YouTube"_s);
    const qint64 id = harness.goal(youtube, u"Video"_s);
    // Progress of 3 is recorded before the edit, so a save that rebuilt the goal from the draft
    // alone would show up as a lost count.
    ASSERT_TRUE(harness.commands()->adjustPlatformGoalManualProgress(3, id).isSuccess());
    const auto stored = [&] {
        return harness.files.query(u"SELECT name, target_count, manual_progress, manual_progress_period_start, created_at,"
                                   u" routine_id FROM creator_platform_goals"_s);
    };
    const std::vector<SqlRow> before = stored();
    ASSERT_EQ(before.size(), 1u);
    // The goal is loaded after the progress was recorded and handed to the save as the one being
    // edited; the draft carries no progress, period or creation time of its own.
    const CreatorPlatformGoal loaded = harness.container.read(creatorRepositoryProvider)->listPlatformGoals().at(0);
    // A false result means that nothing was refused, as the new name and target read back below
    // confirm. The call skips the editor and uses the same two sets of commands, one for goals and
    // one for routines.
    EXPECT_FALSE(storePlatformGoalDraft(*harness.commands(), *harness.container.read(routineCommandsProvider),
                                        {.platformId = youtube, .name = u"Uzun video"_s, .targetCount = 9, .createRoutine = true},
                                        loaded, Instant::now()));
    const std::vector<SqlRow> after = stored();
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].text(u"name"_s), u"Uzun video"_s);
    EXPECT_EQ(after[0].integer(u"target_count"_s), 9);
    // routine_id is left out of the comparison, because this edit creates a routine; that is the
    // routine the end of the test expects to survive.
    for (const QString &column : {u"manual_progress"_s, u"manual_progress_period_start"_s, u"created_at"_s})
        EXPECT_EQ(after[0].value(column), before[0].value(column)) << column.toStdString();

    harness.startGoals();
    QWidget *row = harness.find(u"creator-goal-"_s + QString::number(id));
    ASSERT_TRUE(row);
    row->findChild<QMenu *>(u"creator-goal-options"_s)->actions().at(1)->trigger();
    QDialog *ask = ContentCreationHarness::waitForDialog(u"creator-goal-confirm-dialog"_s);
    ASSERT_TRUE(ask);
    // The question names the goal by its edited title and says that the linked routine is kept.
    EXPECT_EQ(ask->findChild<QLabel *>(u"creator-goal-confirm-text"_s)->text(),
              u"“Uzun video” hedefi silinecek. Bağlı rutin korunur."_s);
    ContentCreationHarness::clickIn(ask, u"creator-goal-confirm-confirm"_s);
    EXPECT_TRUE(stored().empty());
    EXPECT_EQ(harness.container.read(routineRepositoryProvider)->list().size(), 1u);
}

// A step is recorded for the current period; the minus button waits for a step of this period.
TEST(PlatformGoalsSection, StepsChangeTheCurrentPeriodsProgress)
{
    GoalsHarness harness;
    const qint64 youtube = harness.platform(u"YouTube"_s);
    const qint64 goal = harness.goal(youtube, u"Video"_s, 12);
    // Stores 5 steps for the week that began on Monday, 6 January 2020. They belong to a past
    // period, so the card must show 0 of 12.
    harness.files.execute(u"UPDATE creator_platform_goals SET manual_progress = 5, manual_progress_period_start = '2020-01-06'"_s);
    harness.startGoals();
    const QString key = u"creator-goal-"_s + QString::number(goal);
    // Finds the row again on each call. If a step rebuilds the row, a pointer kept from before the
    // click would dangle.
    const auto part = [&](const QString &name) -> QWidget * {
        QWidget *row = harness.find(key);
        return row ? row->findChild<QWidget *>(name) : nullptr;
    };
    ASSERT_TRUE(part(u"creator-goal-progress"_s));
    EXPECT_EQ(static_cast<QLabel *>(part(u"creator-goal-progress"_s))->text(), u"0/12"_s) << "an old week counts nothing";
    // The stored 5 must not unlock the minus button, since none of those steps belongs to this
    // period.
    EXPECT_FALSE(part(u"creator-goal-minus"_s)->isEnabled());
    static_cast<QAbstractButton *>(part(u"creator-goal-plus"_s))->click();
    // The first step gives 1/12 and not 6/12: a new period starts from zero instead of adding to
    // the old count.
    ASSERT_TRUE(testing::waitUntil([&] {
        testing::settle();
        return part(u"creator-goal-progress"_s) && static_cast<QLabel *>(part(u"creator-goal-progress"_s))->text() == u"1/12"_s;
    }));
    EXPECT_TRUE(part(u"creator-goal-minus"_s)->isEnabled());
}

TEST(PlatformGoalsSection, CardsAndRowsGoTwoToALineFromTheirBreakpoints)
{
    const struct {
        bool compact;
        int count, width, cards, rows;
    } cases[] = {{false, 2, 920, 2, 2}, {false, 2, 919, 1, 2}, {false, 1, 1400, 1, 1}, {true, 3, 1400, 1, 1},
                 {false, 2, 680, 1, 2}, {false, 2, 679, 1, 1}};
    // Cards go two to a line from 920 pixels and rows from 680, so 919 and 679 are the last widths
    // with one. A single item or the compact layout stays at one to a line even at 1400 pixels.
    for (const auto &each : cases) {
        EXPECT_EQ(platformGoalCardsPerLine(each.compact, each.count, each.width), each.cards) << each.width;
        EXPECT_EQ(platformGoalRowsPerLine(each.compact, each.count, each.width), each.rows) << each.width;
    }

    // On screen: two platforms stand side by side when wide and one below the other when not.
    GoalsHarness harness;
    const qint64 youtube = harness.platform(u"YouTube"_s);
    const qint64 instagram = harness.platform(u"Instagram"_s);
    harness.goal(youtube, u"Video"_s);
    harness.goal(youtube, u"Shorts"_s);
    harness.goal(instagram, u"Reels"_s);
    harness.startGoals(QSize(1300, 700));
    // Collects the visible cards anew on each call, as the resize below may rearrange or replace
    // them.
    const auto cards = [&] {
        std::vector<QWidget *> shown;
        for (QWidget *card : harness.window->findChildren<QWidget *>(u"creator-goal-card"_s))
            if (card->isVisible())
                shown.push_back(card);
        return shown;
    };
    ASSERT_EQ(cards().size(), 2u);
    // Instagram was created after YouTube yet stands first, so the cards follow the platform's
    // name and not the order of creation.
    EXPECT_EQ(cards()[0]->findChild<QLabel *>(u"creator-goal-card-platform"_s)->text(), u"Instagram"_s) << "by name";
    EXPECT_EQ(cards()[0]->y(), cards()[1]->y());
    // 700 pixels is below the 920 that two cards need, so the second card has to move to a line of
    // its own.
    harness.window->resize(700, 900);
    testing::settle();
    EXPECT_NE(cards()[0]->y(), cards()[1]->y());
}

} // namespace
} // namespace orvel::content_creation_fixture
