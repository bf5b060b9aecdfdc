/*
 * Drives the quick-add line of the tasks page with real key and mouse events, from suggestions and
 * picked tokens to the stored task. The helpers read the open suggestion list and query the
 * database, so the tests check the field, the page's message and the stored rows separately.
 * Adding runs asynchronously: a test presses Enter, waits until the row exists or a message
 * appears, and calls settleData() before it checks the reloaded list. Seeds that the suggestions
 * depend on are written before start().
 */
#include "tasks_page_fixture.h"

#include "providers/provider_database.h"
#include "features/tasks/page/task_new_date_field.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QPushButton>
#include <QSet>

using namespace Qt::StringLiterals;

namespace orvel::tasks_page_quick_add_test {

using tasks_page_fixture::TasksPageHarness;

// The keys of the suggestions the field lists, empty while the list is hidden.
QStringList optionKeys(TaskQuickAddField *field)
{
    QStringList keys;
    // The list may not exist yet or may merely be hidden; both give an empty result, so callers
    // need no null check.
    TaskQuickAddFieldOptions *list = field->optionsList();
    if (!list || !list->isVisible())
        return keys;
    for (int row = 0; row < list->model()->rowCount(); ++row)
        keys << list->model()->index(row, 0).data(TaskQuickAddFieldOptions::keyRole).toString();
    return keys;
}

void clickOption(TaskQuickAddField *field, int row)
{
    TaskQuickAddFieldOptions *list = field->optionsList();
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(list && list->isVisible());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(row, 0)).center());
}

qint64 storedTaskId(TasksPageHarness &h, const QString &title)
{
    const auto rows = h.files.query(u"SELECT id FROM tasks WHERE title = ?"_s, {title});
    // 0 stands for "not stored yet", which is why the tests poll for a value above 0. Only the
    // first match is returned, so titles should be unique within a test.
    return rows.empty() ? 0 : rows.front().integer(u"id"_s);
}

QStringList linkedTags(TasksPageHarness &h, qint64 taskId)
{
    // Sorted by name, so a comparison does not depend on the order in which the links were
    // written.
    QStringList names;
    for (const SqlRow &row : h.files.query(u"SELECT t.name FROM task_tag_links l JOIN tags t ON t.id = l.tag_id "
                                           "WHERE l.task_id = ? ORDER BY t.name"_s,
                                           {taskId}))
        names << row.text(u"name"_s);
    return names;
}

// «<is», pick, «<ac», pick, «Raporu bitir», Enter: one task in İş with the tag, and the line
// empty and focused for the next one.
TEST(TasksPageQuickAdd, PickedCategoryAndTagGoWithTheNewTask)
{
    TasksPageHarness h;
    const qint64 work = h.category("İş");
    const QString urgent = h.tag("acil");
    h.start();
    h.quickAdd()->setFocus();

    // Plain "is" has to find "İş", so the match cannot depend on the exact Turkish letters.
    h.type("<is");
    ASSERT_EQ(optionKeys(h.quickAdd()).value(0), u"task-quick-add-option-category-"_s + QString::number(work));
    QTest::keyClick(h.quickAdd(), Qt::Key_Return); // with a list open Enter takes the highlighted row
    // Picking replaces the typed "<is" with the whole token and a trailing space, ready for the
    // next token or the title.
    EXPECT_EQ(h.quickAdd()->text(), u"<İş> "_s);
    EXPECT_EQ(storedTaskId(h, u"<İş>"_s), 0) << "nothing was added yet";

    h.type("<ac");
    ASSERT_EQ(optionKeys(h.quickAdd()).value(0), u"task-quick-add-option-tag-"_s + urgent);
    clickOption(h.quickAdd(), 0);
    EXPECT_EQ(h.quickAdd()->text(), u"<İş> <acil> "_s);
    EXPECT_TRUE(optionKeys(h.quickAdd()).isEmpty());
    // One selection for each pick: the category by Enter and the tag by mouse.
    EXPECT_EQ(h.quickAdd()->selections().size(), 2u);

    h.type("Raporu bitir");
    QTest::keyClick(h.quickAdd(), Qt::Key_Return);
    // The title is stored without its tokens, so the lookup uses "Raporu bitir" alone.
    ASSERT_TRUE(testing::waitUntil([&] { return storedTaskId(h, u"Raporu bitir"_s) > 0; }));
    const qint64 id = storedTaskId(h, u"Raporu bitir"_s);
    EXPECT_EQ(h.files.value(u"SELECT category_id FROM tasks WHERE id = ?"_s, {id}).toInteger(), work);
    EXPECT_EQ(linkedTags(h, id), QStringList{u"acil"_s});
    EXPECT_EQ(h.quickAdd()->text(), QString());
    EXPECT_TRUE(h.quickAdd()->selections().empty());
    EXPECT_TRUE(h.quickAdd()->hasFocus());
    h.settleData();
    EXPECT_TRUE(h.taskRows().contains(u"task-tree-"_s + QString::number(id)));
}

// A new tag name typed without taking the offer is ambiguous; taking it creates the tag with
// the task.
TEST(TasksPageQuickAdd, UnpickedNewTagIsRefusedAndThePickedOfferCreatesIt)
{
    TasksPageHarness h;
    h.start();
    h.quickAdd()->setFocus();
    // The closing ">" is typed by hand, so no suggestion was chosen and the line does not say what
    // kind of thing "Yeni" is.
    h.type("<Yeni> Ara");
    QTest::keyClick(h.quickAdd(), Qt::Key_Return);
    EXPECT_EQ(h.message(), u"Atama veya etiket belirsiz. Listeden türü seçip yeniden deneyin."_s);
    EXPECT_EQ(h.quickAdd()->text(), u"<Yeni> Ara"_s) << "the input stays for correction";
    // Gives an add that was started by mistake time to reach the database before the rows are
    // counted.
    testing::settle();
    EXPECT_EQ(h.files.count(u"SELECT COUNT(*) FROM tasks"_s), 0);

    h.quickAdd()->clear();
    h.type("<Yeni");
    // The tag does not exist yet, so the key carries its name where an existing tag has its sync
    // id.
    ASSERT_EQ(optionKeys(h.quickAdd()).value(0), u"task-quick-add-option-createTag-Yeni"_s);
    // Tab takes the highlighted row just as Enter does, and leaves the focus in the field, so
    // typing can go on.
    QTest::keyClick(h.quickAdd(), Qt::Key_Tab);
    h.type("Ara");
    QTest::keyClick(h.quickAdd(), Qt::Key_Return);
    ASSERT_TRUE(testing::waitUntil([&] { return storedTaskId(h, u"Ara"_s) > 0; }));
    EXPECT_EQ(linkedTags(h, storedTaskId(h, u"Ara"_s)), QStringList{u"Yeni"_s});
}

// Text typed while the add runs is the next task's: only what was submitted is cleared.
TEST(TasksPageQuickAdd, TextTypedWhileAnAddRunsSurvivesIt)
{
    TasksPageHarness h;
    h.start();
    h.quickAdd()->setFocus();
    h.type("Raporu bitir");
    QTest::keyClick(h.quickAdd(), Qt::Key_Return);
    // The add has started; the user goes on typing and presses Enter again.
    h.type(" ve yolla");
    // This Enter must arrive before the first add ends, so nothing between the two key presses may
    // wait or process events until it is done.
    QTest::keyClick(h.quickAdd(), Qt::Key_Return);
    EXPECT_FALSE(h.find<QAction>("task-quick-add-submit")->isVisible()) << "the add button gives way to progress";
    EXPECT_FALSE(h.find<QWidget>("task-primary-add-button")->isEnabled());

    ASSERT_TRUE(testing::waitUntil([&] { return storedTaskId(h, u"Raporu bitir"_s) > 0; }));
    h.settleData();
    // The line no longer equals what was submitted, so it is kept whole and not cut down to " ve
    // yolla".
    EXPECT_EQ(h.quickAdd()->text(), u"Raporu bitir ve yolla"_s);
    EXPECT_EQ(h.files.count(u"SELECT COUNT(*) FROM tasks"_s), 1) << "the second Enter came while adding";
    EXPECT_TRUE(h.find<QAction>("task-quick-add-submit")->isVisible());
}

// The assignment drop-down files a plain line; a line with tokens takes only the drop-down's
// category, never its platform; a token's platform beside the drop-down's category is refused
// by the command and explained.
TEST(TasksPageQuickAdd, AssignmentDropDownAndTokensCombineAsTheLineSays)
{
    TasksPageHarness h;
    const qint64 work = h.category("İş");
    // Inserted directly with a fixed id, so the drop-down value is known to be "platform:5".
    h.files.execute(u"INSERT INTO creator_platforms (id, name, created_at) VALUES (5, 'Podcast', '2026-03-01T09:00:00.000')"_s);
    h.tag("acil");
    h.start();
    auto *assignment = h.find<RoutineAssignmentDropdown>("task-assignment");
    const auto choose = [&](const QString &value) {
        const int index = assignment->findData(value, RoutineAssignmentDropdown::valueRole);
        ASSERT_GE(index, 0) << value.toStdString();
        assignment->setFocus();
        assignment->setCurrentIndex(index);
        // Qt emits activated only when a user chooses an entry, not on setCurrentIndex(), so it is
        // emitted by hand.
        Q_EMIT assignment->activated(index);
        EXPECT_EQ(assignment->value(), value);
    };
    const auto add = [&](const char *line) {
        h.quickAdd()->setFocus();
        h.type(line);
        // With the list open Enter would take a suggestion and not submit. Escape closes it first,
        // with at most two tries so that a list that stays open cannot hang the test.
        for (int i = 0; i < 2 && !optionKeys(h.quickAdd()).isEmpty(); ++i)
            QTest::keyClick(h.quickAdd(), Qt::Key_Escape);
        QTest::keyClick(h.quickAdd(), Qt::Key_Return);
        // A successful add empties the line and a refused one shows a message; either ends the
        // wait.
        testing::waitUntil([&] { return h.quickAdd()->text().isEmpty() || !h.message().isEmpty(); });
        h.settleData();
    };
    // Gives "category/platform" with 0 for NULL, so "0/5" is platform 5 without a category;
    // "missing" means no such task was stored.
    const auto stored = [&](const QString &title) {
        const auto rows = h.files.query(u"SELECT category_id, platform_id FROM tasks WHERE title = ?"_s, {title});
        if (rows.empty())
            return QStringLiteral("missing");
        return u"%1/%2"_s.arg(rows.front().optionalInteger(u"category_id"_s).value_or(0))
            .arg(rows.front().optionalInteger(u"platform_id"_s).value_or(0));
    };

    choose(u"platform:5"_s);
    add("Bolum kaydi");
    EXPECT_EQ(stored(u"Bolum kaydi"_s), u"0/5"_s);
    h.quickAdd()->clear();
    add("<acil> Kurgu");
    EXPECT_EQ(stored(u"Kurgu"_s), u"0/0"_s) << "a line with tokens drops the drop-down's platform";

    choose(u"category:%1"_s.arg(work));
    h.quickAdd()->clear();
    add("<acil> Sunum");
    EXPECT_EQ(stored(u"Sunum"_s), u"%1/0"_s.arg(work));
    h.quickAdd()->clear();
    // The name is typed in full and belongs to the platform alone, so it needs no pick. The
    // category chosen above is still in force, and the two together are refused.
    add("<Podcast> Video");
    EXPECT_EQ(stored(u"Video"_s), u"missing"_s);
    EXPECT_TRUE(h.message().startsWith(u"Görev oluşturulamadı: "_s)) << h.message().toStdString();
    EXPECT_EQ(h.quickAdd()->text(), u"<Podcast> Video"_s);
}

// Up and Down move the highlight round the list, Escape hides it, Tab without a list moves
// the focus on; clearing the line forgets the picks.
TEST(TasksPageQuickAdd, KeysMoveTheHighlightHideTheListAndClearingForgetsPicks)
{
    TasksPageHarness h;
    h.category("Ev");
    // Both names start with "ev", which guarantees the two rows that the highlight checks need.
    h.category("Evrak");
    h.start();
    TaskQuickAddField *field = h.quickAdd();
    field->setFocus();
    h.type("<ev");
    const QStringList listed = optionKeys(field);
    ASSERT_GE(listed.size(), 2);
    EXPECT_EQ(field->optionsList()->highlighted(), 0);
    // With n rows the highlight goes from 0 up to n - 1, then down to 0 and 1.
    QTest::keyClick(field, Qt::Key_Up);
    EXPECT_EQ(field->optionsList()->highlighted(), listed.size() - 1) << "Up from the first row wraps to the last";
    QTest::keyClick(field, Qt::Key_Down);
    QTest::keyClick(field, Qt::Key_Down);
    EXPECT_EQ(field->optionsList()->highlighted(), 1);
    // Read before Tab, because taking the row closes the list.
    const QString second = field->optionsList()->options()[1].label;
    QTest::keyClick(field, Qt::Key_Tab);
    EXPECT_EQ(field->text(), u"<"_s + second + u"> "_s);
    EXPECT_TRUE(field->hasFocus());

    QTest::keyClicks(field, u"<e"_s);
    ASSERT_FALSE(optionKeys(field).isEmpty());
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_TRUE(optionKeys(field).isEmpty());
    QTest::keyClick(field, Qt::Key_Tab);
    EXPECT_FALSE(field->hasFocus()) << "without a list Tab moves the focus";

    // The unfinished "<e" is not a pick, so only the one taken with Tab counts.
    EXPECT_EQ(field->selections().size(), 1u);
    field->selectAll();
    // The key event is sent to the field itself, so it arrives although Tab has moved the focus
    // away.
    QTest::keyClick(field, Qt::Key_Delete);
    EXPECT_TRUE(field->selections().empty());
}

// The new task's day: picked in the calendar, shown as «dd.MM.yyyy», stored with the task and
// forgotten after the add.
TEST(TasksPageQuickAdd, PlannedDayGoesWithTheNextTaskOnly)
{
    TasksPageHarness h;
    h.start();
    auto *day = h.find<TaskNewDateField>("task-due-date");
    EXPECT_EQ(day->shownText(), u"Planlanan tarih"_s);
    EXPECT_EQ(day->accessibleName(), u"Planlanan tarih seç"_s);
    QTest::mouseClick(day, Qt::LeftButton);
    QDialog *picker = nullptr;
    // The dialog may appear some time after the click, so the window's visible dialogs are
    // searched until one is found.
    ASSERT_TRUE(testing::waitUntil([&] {
        for (QDialog *dialog : h.window->findChildren<QDialog *>())
            if (dialog->isVisible())
                picker = dialog;
        return picker != nullptr;
    }));
    auto *calendar = picker->findChild<QCalendarWidget *>();
    ASSERT_TRUE(calendar);
    calendar->setSelectedDate(QDate(2026, 3, 14));
    QPushButton *confirm = nullptr;
    // The button is found by its caption, so a changed text makes the ASSERT below fail.
    for (QPushButton *button : picker->findChildren<QPushButton *>())
        if (button->text() == u"Seç"_s)
            confirm = button;
    ASSERT_TRUE(confirm);
    QTest::mouseClick(confirm, Qt::LeftButton);
    ASSERT_TRUE(testing::waitUntil([&] { return day->date().has_value(); }));
    EXPECT_EQ(day->shownText(), u"14.03.2026"_s);
    EXPECT_EQ(day->accessibleName(), u"Planlanan tarih 14.03.2026"_s);

    h.quickAdd()->setFocus();
    h.type("Sunum");
    QTest::keyClick(h.quickAdd(), Qt::Key_Return);
    ASSERT_TRUE(testing::waitUntil([&] { return storedTaskId(h, u"Sunum"_s) > 0; }));
    // Only the start is compared, since a time may follow the day in the stored value.
    EXPECT_TRUE(h.files.value(u"SELECT planned_date FROM tasks WHERE title = 'Sunum'"_s).toText().startsWith(u"2026-03-14"_s));
    EXPECT_FALSE(day->date().has_value());
    EXPECT_EQ(day->shownText(), u"Planlanan tarih"_s);
}

// The command drops the views it changed; the page drops only the rest (the new task's own
// value, the focus task and, after a plain add, the calendar), so no view is dropped twice.
TEST(TasksPageQuickAdd, AnAddDropsEachViewOnceAndTheListShowsTheTask)
{
    const struct {
        const char *name;
        bool tagged;
    } cases[] = {{"plain", false}, {"with a tag", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new harness for each case keeps the stored rows and the recorded invalidations of one
        // case out of the other.
        TasksPageHarness h;
        h.tag("acil");
        h.start();
        h.quickAdd()->setFocus();
        if (c.tagged) {
            h.type("<ac");
            clickOption(h.quickAdd(), 0);
        }
        h.type("Sunum");
        QStringList dropped;
        // Set after the typing, so the list holds what happens from Enter onwards and nothing from
        // seeding or loading.
        h.container.setInvalidationRecorder([&](const InvalidationRecord &record) { dropped << testing::describe(record); });
        QTest::keyClick(h.quickAdd(), Qt::Key_Return);
        ASSERT_TRUE(testing::waitUntil([&] { return storedTaskId(h, u"Sunum"_s) > 0; }));
        // Removed before settleData() and before the list dies: the recorder holds a reference to
        // it, and the harness, declared earlier, outlives it.
        h.container.setInvalidationRecorder({});
        // The key contains the new task's id, which is known only once the row is stored.
        const QString taskById = u"taskByIdProvider(%1)"_s.arg(storedTaskId(h, u"Sunum"_s));
        for (const QString &view : {u"workspaceTasksProvider"_s, taskById, u"focusTaskProvider"_s, u"calendarEventsProvider"_s}) {
            SCOPED_TRACE(view.toStdString());
            EXPECT_EQ(dropped.count(view), 1) << dropped.join(u", "_s).toStdString();
        }
        // A set drops repeats, so equal sizes prove that no other view was dropped twice either:
        // A, B, A would give 2 against 3.
        EXPECT_EQ(QSet<QString>(dropped.begin(), dropped.end()).size(), dropped.size()) << dropped.join(u", "_s).toStdString();
        h.settleData();
        EXPECT_TRUE(h.taskRows().contains(u"task-tree-"_s + QString::number(storedTaskId(h, u"Sunum"_s))));
    }
}

} // namespace orvel::tasks_page_quick_add_test
