/*
 * Drives the real weekly goal editor dialog with simulated keys and clicks and checks the goal it
 * hands back. A test builds an input, opens it through the Editor helper, changes fields by object
 * name, then saves or cancels; the answer arrives through a callback that fills the helper's
 * result. The input's editingTarget flag picks the half on show, and the other half must come back
 * untouched. Because the dialog works asynchronously, the helper waits for it to appear before the
 * first key and for the callback before reading a result.
 */
#include "providers/provider_test_support.h"
#include "ui/theme/scoped_application_theme.h"
#include "ui/widgets/widget_screenshot.h"
#include "features/focus/goals/weekly_goal_editor.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel::weekly_goal_editor_test {

Category category(qint64 id, const QString &name, double order, std::optional<qint64> parent = std::nullopt,
                  bool deleted = false)
{
    return Category(CategoryFields{.id = id, .name = name, .parentId = parent, .sortOrder = order, .isDeleted = deleted});
}

// Id, sync id and week are overwritten whatever the caller passes, so a test states just the
// figures and scopes it cares about.
FocusWeeklyGoal goalOf(FocusWeeklyGoalFields fields)
{
    fields.id = 4;
    fields.syncId = u"focus-week:2026-03-16"_s;
    fields.weekStart = Instant::local(2026, 3, 16);
    return FocusWeeklyGoal(std::move(fields));
}

// The editor opened over a shown window; `result` holds what it closed with.
struct Editor {
    // The callback captures this, so the helper has to stay where it is while the dialog is open;
    // the tests keep it as a local and do not move it.
    explicit Editor(WeeklyGoalEditorInput input) : theme(OrvelTheme::light())
    {
        window.resize(900, 1000);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        dialog = showWeeklyGoalEditor(&window, std::move(input), [this](std::optional<FocusWeeklyGoal> goal) {
            closed = true;
            result = std::move(goal);
        });
        // Keys and clicks sent before the dialog is on screen could be lost, so construction ends
        // when it is visible.
        EXPECT_TRUE(testing::waitUntil([&] { return dialog->isVisible(); }));
    }

    // A missing child is recorded as a test failure under its object name and comes back as null.
    // To check that a widget is absent use has(), which records nothing.
    template <class W = QWidget>
    W *find(const QString &name) const
    {
        auto *found = dialog->findChild<W *>(name);
        EXPECT_TRUE(found) << name.toStdString();
        return found;
    }
    QString text(const QString &name) const { return find<QLineEdit>(name)->text(); }
    bool has(const QString &name) const { return dialog->findChild<QWidget *>(name) != nullptr; }

    // Replaces what the field holds, as a user selecting all of it and typing would.
    void type(const QString &name, const QString &text)
    {
        QLineEdit *field = find<QLineEdit>(name);
        field->setFocus();
        // The Backspace matters when the new text is empty: keyClicks would then send no key, and
        // the selected old value would stay in the field.
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }
    void click(const QString &name)
    {
        QTest::mouseClick(find<QAbstractButton>(name), Qt::LeftButton);
        testing::settle();
    }
    // Clicks the box of a check box row.
    void tick(const QString &name)
    {
        auto *row = find<QCheckBox>(name);
        // Without a position, mouseClick aims at the widget's centre, which in a wide row may miss
        // both box and label. Eight pixels in from the left at half height lands on the box.
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(8, row->height() / 2));
        testing::settle();
    }
    bool ticked(const QString &name) const { return find<QCheckBox>(name)->isChecked(); }
    FocusWeeklyGoal save()
    {
        click(u"focus-weekly-editor-save"_s);
        EXPECT_TRUE(testing::waitUntil([&] { return closed; }));
        EXPECT_TRUE(result.has_value());
        return result.value_or(goalOf({}));
    }

    // Declared before the window so that the theme is in force when the window is built and is
    // taken down after it is destroyed.
    testing::ScopedApplicationTheme theme;
    QWidget window;
    QDialog *dialog = nullptr;
    bool closed = false;
    std::optional<FocusWeeklyGoal> result;
};

// Listed neither in display order nor as a tree: 2 sorts before 1, 3 belongs under 1, and 5 is
// deleted. The platforms are YouTube and Podcast. Tests of the limit half start from this input
// too and flip editingTarget.
WeeklyGoalEditorInput targetInput(FocusWeeklyGoal goal, bool creator = true)
{
    return {.goal = std::move(goal),
            .categories = {category(1, u"Yazılım"_s, 1), category(2, u"Okuma"_s, 0), category(3, u"Arayüz"_s, 0, 1),
                           category(5, u"Eski"_s, 2, std::nullopt, true)},
            .platforms = {CreatorPlatform(CreatorPlatformFields{.id = 7, .name = u"YouTube"_s}),
                          CreatorPlatform(CreatorPlatformFields{.id = 8, .name = u"Podcast"_s})},
            .creatorEnabled = creator,
            .editingTarget = true};
}

TEST(WeeklyGoalEditor, TheTargetOpensOnTheGoalAndSavesWhatIsTyped)
{
    // What the fields are read as when saved, typed over the goal's 1 h 30 min.
    const struct {
        // The same lenient reading as in the field rules, seen through the dialog: "1.5" is no
        // whole number and counts as 0 hours, leaving the 30 minutes, 1800 s; " 2 " with "90"
        // becomes 2 hours and 59 minutes, 10740 s.
        const char *hours, *minutes;
        qint64 seconds;
    } typed[] = {
        {"1", "30", 5400},     {"1.5", "30", 1800}, {" 2 ", "90", 2 * 3600 + 59 * 60},
        {"-3", "", 0},         {"9000", "0", 8760 * 3600},
        // More than a week's goal may hold: saved as the largest it may.
        {"8760", "59", 31536000},
    };
    for (const auto &t : typed) {
        SCOPED_TRACE(t.hours);
        // A fresh dialog for each row, so that typing starts from the stored 1 h 30 min and not
        // from the row before.
        Editor editor(targetInput(goalOf({.targetSeconds = 5400, .limitSeconds = 7200, .categoryIds = {1},
                                          .limitCategoryIds = {2}})));
        EXPECT_EQ(editor.text(u"focus-weekly-editor-hours"_s), u"1"_s);
        EXPECT_EQ(editor.text(u"focus-weekly-editor-minutes"_s), u"30"_s);
        editor.type(u"focus-weekly-editor-hours"_s, QString::fromLatin1(t.hours));
        editor.type(u"focus-weekly-editor-minutes"_s, QString::fromLatin1(t.minutes));
        const FocusWeeklyGoal saved = editor.save();
        EXPECT_EQ(saved.targetSeconds(), t.seconds);
        EXPECT_EQ(saved.limitSeconds(), 7200) << "the limit half stays as it was";
        EXPECT_EQ(saved.limitCategoryIds(), std::vector<qint64>{2});
        EXPECT_EQ(saved.id(), std::optional<qint64>(4));
        EXPECT_EQ(saved.weekStart(), Instant::local(2026, 3, 16));
    }
}

TEST(WeeklyGoalEditor, TheTargetHalfShowsItsTextsTreeAndPlatforms)
{
    // Category 9 is in the goal but not among the input's categories, so no row stands for it.
    Editor editor(targetInput(goalOf({.targetSeconds = 3661, .categoryIds = {1, 9}, .platformIds = {8}})));
    EXPECT_EQ(editor.find<QLabel>(u"focus-weekly-editor-title"_s)->text(), u"Haftalık çalışma hedefini düzenle"_s);
    EXPECT_EQ(editor.find<QLabel>(u"focus-weekly-editor-note"_s)->text(),
              u"Yalnızca hedef ve hedef kapsamı değişir. Haftalık sınır korunur."_s);
    EXPECT_EQ(editor.text(u"focus-weekly-editor-minutes"_s), u"1"_s) << "3661 s opens as 1 h 1 min";
    EXPECT_FALSE(editor.has(u"focus-weekly-editor-limit-hours"_s));

    // The tree: Okuma and Yazılım by sort order, Arayüz under Yazılım, the deleted one left out.
    const QString key = u"focus-weekly-editor-categories-"_s;
    std::vector<QString> rows;
    for (QCheckBox *row : editor.find(u"focus-weekly-editor-categories"_s)->findChildren<QCheckBox *>())
        rows.push_back(row->text());
    EXPECT_EQ(rows, (std::vector<QString>{u"Okuma"_s, u"Yazılım"_s, u"Arayüz"_s}));
    // Both positions are mapped to the dialog because x() alone is relative to a widget's own
    // parent. One level of nesting is 18 pixels.
    const int indent = editor.find(key + u"3"_s)->mapTo(editor.dialog, QPoint()).x()
                       - editor.find(key + u"1"_s)->mapTo(editor.dialog, QPoint()).x();
    EXPECT_EQ(indent, 18);
    EXPECT_TRUE(editor.ticked(key + u"1"_s));
    EXPECT_FALSE(editor.ticked(key + u"2"_s));
    EXPECT_FALSE(editor.has(key + u"5"_s));
    EXPECT_TRUE(editor.ticked(u"focus-weekly-editor-platforms-8"_s));

    // Clicks toggle: 2 is added to the hidden 9 and the ticked 1, while platform 8 goes off and 7
    // comes on.
    editor.tick(key + u"2"_s);
    editor.tick(u"focus-weekly-editor-platforms-8"_s);
    editor.tick(u"focus-weekly-editor-platforms-7"_s);
    const FocusWeeklyGoal saved = editor.save();
    EXPECT_EQ(saved.targetSeconds(), 3660) << "the seconds of the stored target are dropped";
    EXPECT_EQ(saved.categoryIds(), (std::vector<qint64>{1, 2, 9})) << "an id no row shows stays until replaced";
    EXPECT_EQ(saved.platformIds(), std::vector<qint64>{7});
}

TEST(WeeklyGoalEditor, AllAndClearReplaceTheSet)
{
    Editor editor(targetInput(goalOf({.categoryIds = {2, 9}})));
    const QString key = u"focus-weekly-editor-categories"_s;
    // "All" puts the shown rows in place of the whole set, unlike a single tick, which leaves ids
    // without a row alone.
    editor.click(key + u"-all"_s);
    EXPECT_TRUE(editor.ticked(key + u"-1"_s) && editor.ticked(key + u"-2"_s) && editor.ticked(key + u"-3"_s));
    EXPECT_EQ(editor.save().categoryIds(), (std::vector<qint64>{1, 2, 3})) << "the unshown 9 is dropped, 5 is deleted";

    Editor cleared(targetInput(goalOf({.categoryIds = {2, 9}, .platformIds = {7}})));
    cleared.click(u"focus-weekly-editor-platforms-clear"_s);
    cleared.click(key + u"-clear"_s);
    EXPECT_FALSE(cleared.ticked(key + u"-2"_s));
    const FocusWeeklyGoal saved = cleared.save();
    EXPECT_TRUE(saved.categoryIds().empty());
    EXPECT_TRUE(saved.platformIds().empty());
}

TEST(WeeklyGoalEditor, WithoutCategoriesOrTheCreatorWorkspace)
{
    // Category 4 is left over from a list that is now empty, and platform 7 from a workspace that
    // is switched off.
    WeeklyGoalEditorInput input = targetInput(goalOf({.targetSeconds = 0, .categoryIds = {4}, .platformIds = {7}}), false);
    input.categories.clear();
    Editor editor(std::move(input));
    EXPECT_EQ(editor.text(u"focus-weekly-editor-hours"_s), u"0"_s);
    EXPECT_EQ(editor.text(u"focus-weekly-editor-minutes"_s), u"0"_s);
    EXPECT_EQ(editor.find<QLabel>(u"focus-weekly-editor-categories-empty"_s)->text(), u"Henüz kategori yok."_s);
    // With no rows there is nothing for "All" to select, but "Clear" stays usable: the goal may
    // hold ids such as 4 that no row could untick.
    EXPECT_FALSE(editor.find(u"focus-weekly-editor-categories-all"_s)->isEnabled());
    EXPECT_TRUE(editor.find(u"focus-weekly-editor-categories-clear"_s)->isEnabled());
    EXPECT_FALSE(editor.has(u"focus-weekly-editor-platforms"_s));
    EXPECT_EQ(editor.save().platformIds(), std::vector<qint64>{7}) << "hidden platform ids pass through";
}

TEST(WeeklyGoalEditor, TheLimitHalfTakesTheTargetScopeWhenItsOwnIsEmpty)
{
    const auto limitInput = [](FocusWeeklyGoal goal, bool creator) {
        WeeklyGoalEditorInput input = targetInput(std::move(goal), creator);
        input.editingTarget = false;
        return input;
    };
    const FocusWeeklyGoal goal = goalOf({.targetSeconds = 5400, .categoryIds = {1, 2}, .platformIds = {7}});

    // This goal has neither a limit nor a limit scope, so typing 10 hours is enough to save 36000
    // s with the target's categories and platforms.
    Editor editor(limitInput(goal, true));
    EXPECT_EQ(editor.find<QLabel>(u"focus-weekly-editor-title"_s)->text(), u"Haftalık sınırı düzenle"_s);
    EXPECT_EQ(editor.find<QLabel>(u"focus-weekly-editor-scope-note"_s)->text(),
              u"Sınır yalnızca burada seçtiğiniz kategori ve platformların süresine uygulanır. Boş bırakırsanız "
              "hedef kapsamı kullanılır."_s);
    EXPECT_EQ(editor.text(u"focus-weekly-editor-limit-hours"_s), u""_s) << "no limit opens empty";
    EXPECT_EQ(editor.text(u"focus-weekly-editor-limit-minutes"_s), u""_s);
    EXPECT_FALSE(editor.has(u"focus-weekly-editor-hours"_s));
    editor.type(u"focus-weekly-editor-limit-hours"_s, u"10"_s);
    const FocusWeeklyGoal borrowed = editor.save();
    EXPECT_EQ(borrowed.limitSeconds(), 36000);
    EXPECT_EQ(borrowed.limitCategoryIds(), (std::vector<qint64>{1, 2}));
    EXPECT_EQ(borrowed.limitPlatformIds(), std::vector<qint64>{7});
    EXPECT_EQ(borrowed.targetSeconds(), 5400);

    // No limit keeps no scope, whatever is ticked.
    Editor none(limitInput(goal.copyWith({.limitSeconds = 3600, .limitCategoryIds = std::vector<qint64>{2}}), true));
    EXPECT_EQ(none.text(u"focus-weekly-editor-limit-hours"_s), u"1"_s);
    none.tick(u"focus-weekly-editor-limit-categories-1"_s);
    // The fields opened as 1 h 0 min; with both at 0 the limit is gone, and the ticked categories
    // 1 and 2 go with it.
    none.type(u"focus-weekly-editor-limit-hours"_s, u"0"_s);
    none.type(u"focus-weekly-editor-limit-minutes"_s, u"0"_s);
    const FocusWeeklyGoal unlimited = none.save();
    EXPECT_EQ(unlimited.limitSeconds(), 0);
    EXPECT_TRUE(unlimited.limitCategoryIds().empty() && unlimited.limitPlatformIds().empty());

    // Limit platforms the closed creator workspace hides still make the limit's own scope.
    Editor hidden(limitInput(goal.copyWith({.limitSeconds = 3600, .limitPlatformIds = std::vector<qint64>{8}}), false));
    EXPECT_FALSE(hidden.has(u"focus-weekly-editor-limit-platforms"_s));
    EXPECT_EQ(hidden.find<QLabel>(u"focus-weekly-editor-scope-note"_s)->text(),
              u"Sınır yalnızca burada seçtiğiniz kategorilerin süresine uygulanır. Boş bırakırsanız hedef kapsamı "
              "kullanılır."_s);
    const FocusWeeklyGoal own = hidden.save();
    EXPECT_TRUE(own.limitCategoryIds().empty());
    EXPECT_EQ(own.limitPlatformIds(), std::vector<qint64>{8});
}

TEST(WeeklyGoalEditor, CancelAndDismissalGiveNothing)
{
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape);
        Editor editor(targetInput(goalOf({.targetSeconds = 5400})));
        editor.type(u"focus-weekly-editor-hours"_s, u"3"_s);
        if (escape)
            QTest::keyClick(editor.dialog, Qt::Key_Escape);
        else
            editor.click(u"focus-weekly-editor-cancel"_s);
        // An empty result is also the starting state, so it proves something only once closed
        // shows that the callback ran.
        ASSERT_TRUE(testing::waitUntil([&] { return editor.closed; }));
        EXPECT_FALSE(editor.result.has_value());
    }
}

TEST(WeeklyGoalEditor, Screenshots)
{
    // Writes one picture for each half. The test fails if a picture cannot be saved; it does not
    // compare pixels.
    for (const bool target : {true, false}) {
        WeeklyGoalEditorInput input = targetInput(
            goalOf({.targetSeconds = 12600, .limitSeconds = 7200, .categoryIds = {1, 3}, .platformIds = {7}}));
        input.editingTarget = target;
        Editor editor(std::move(input));
        testing::settle();
        EXPECT_TRUE(testing::saveScreenshot(*editor.dialog, target ? u"weekly_goal_editor_target"_s
                                                                   : u"weekly_goal_editor_limit"_s));
    }
}

} // namespace orvel::weekly_goal_editor_test
