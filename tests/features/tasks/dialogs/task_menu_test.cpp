/*
 * Checks the context menu of a task in two layers. The first two tests call taskMenuEntries on
 * tasks built in memory and compare what it returns: which entries appear, in what order, with
 * which label, action and icon. The last test passes such a list to createTaskMenu, pops the menu
 * up over a page and checks its rows against the same list. No database is involved, so the ids in
 * the tasks need not exist anywhere.
 */
#include "features/tasks/dialogs/task_menu.h"

#include "domain/models/task.h"
#include "features/shared/shared_components_fixture.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace orvel {
namespace task_menu_test {

// Counts calendar days from today and gives local midnight of that day, so 0 is today and -1 is
// yesterday. Being relative to the clock, the overdue cases stay overdue whenever the test runs.
Instant daysFromToday(int days) { return localMidnight(QDate::currentDate().addDays(days)); }

// Sets the id and title after the caller's fields, overwriting them, so a case spells out just the
// fields it is about.
Task menuTask(TaskFields fields)
{
    fields.id = 7;
    fields.title = u"Rapor"_s;
    return Task(std::move(fields));
}

// Sets both the series and the occurrence day. The table below also drops each of the two in turn,
// and then the skip entry must be missing.
TaskFields seriesOccurrence(int dayOffset, TaskStatus status = TaskStatus::active)
{
    return TaskFields{.status = status, .recurrenceSeriesId = 3, .recurrenceOccurrenceDate = daysFromToday(dayOffset)};
}

// Joins the labels with a bar in list order, so a single string comparison catches a missing, an
// extra and a misplaced entry.
QString labelsOf(const std::vector<TaskMenuEntry> &entries)
{
    QStringList labels;
    for (const TaskMenuEntry &entry : entries)
        labels << entry.label;
    return labels.join(u'|');
}

TEST(TaskMenuEntries, OfferWhatTheTaskAllows)
{
    // Fields a case leaves out keep their TaskFields defaults, so {} stands for a task without
    // parent, routine or series. The labels are plain bytes, which is why the comparison goes
    // through QString::fromUtf8 to keep the Turkish letters.
    const struct {
        const char *name;
        TaskFields fields;
        bool allowDefer;
        const char *labels;
    } cases[] = {
        {"a root task of its own can become a recurring one", {}, true,
         "Düzenle|Tekrarlı göreve dönüştür|Etiketler|Metni kopyala|Önceliklendir|Sona ertele|Çöp kutusuna taşı"},
        {"a prioritised task is offered to drop it", {.isPrioritized = true}, true,
         "Düzenle|Tekrarlı göreve dönüştür|Etiketler|Metni kopyala|Önceliği kaldır|Sona ertele|Çöp kutusuna taşı"},
        {"no defer while it is not allowed", {}, false,
         "Düzenle|Tekrarlı göreve dönüştür|Etiketler|Metni kopyala|Önceliklendir|Çöp kutusuna taşı"},
        {"a subtask is not converted", {.parentId = 2}, true,
         "Düzenle|Etiketler|Metni kopyala|Önceliklendir|Sona ertele|Çöp kutusuna taşı"},
        {"a routine's task is neither converted, prioritised nor deferred", {.routineId = 4}, true,
         "Düzenle|Etiketler|Metni kopyala|Çöp kutusuna taşı"},
        {"a series occurrence of today", seriesOccurrence(0), true,
         "Tekrarı düzenle|Etiketler|Metni kopyala|Önceliklendir|Sona ertele|Çöp kutusuna taşı"},
        {"an open occurrence of yesterday can skip the past", seriesOccurrence(-1), true,
         "Tekrarı düzenle|Etiketler|Geçmiş oluşumları atla|Metni kopyala|Önceliklendir|Sona ertele|Çöp kutusuna taşı"},
        {"a planned occurrence of last week too", seriesOccurrence(-7, TaskStatus::planned), false,
         "Tekrarı düzenle|Etiketler|Geçmiş oluşumları atla|Metni kopyala|Önceliklendir|Çöp kutusuna taşı"},
        {"a completed one of yesterday does not", seriesOccurrence(-1, TaskStatus::completed), true,
         "Tekrarı düzenle|Etiketler|Metni kopyala|Önceliklendir|Sona ertele|Çöp kutusuna taşı"},
        {"an archived one of yesterday does not", seriesOccurrence(-1, TaskStatus::archived), true,
         "Tekrarı düzenle|Etiketler|Metni kopyala|Önceliklendir|Sona ertele|Çöp kutusuna taşı"},
        {"a series task without occurrence day does not", {.recurrenceSeriesId = 3}, true,
         "Tekrarı düzenle|Etiketler|Metni kopyala|Önceliklendir|Sona ertele|Çöp kutusuna taşı"},
        {"an overdue day without series is no occurrence", {.recurrenceOccurrenceDate = daysFromToday(-2)}, true,
         "Düzenle|Tekrarlı göreve dönüştür|Etiketler|Metni kopyala|Önceliklendir|Sona ertele|Çöp kutusuna taşı"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(labelsOf(taskMenuEntries(menuTask(c.fields), c.allowDefer)), QString::fromUtf8(c.labels));
    }
}

TEST(TaskMenuEntries, CarryTheirActionAndIcon)
{
    const std::vector<TaskMenuEntry> overdue = taskMenuEntries(menuTask(seriesOccurrence(-1)));
    const std::vector<TaskMenuEntry> expected = {
        {TaskMenuAction::edit, u"Tekrarı düzenle"_s, OrvelIcon::repeat},
        {TaskMenuAction::tags, u"Etiketler"_s, OrvelIcon::label},
        {TaskMenuAction::skipOverdue, u"Geçmiş oluşumları atla"_s, OrvelIcon::fastForward},
        {TaskMenuAction::copy, u"Metni kopyala"_s, OrvelIcon::copy},
        {TaskMenuAction::prioritize, u"Önceliklendir"_s, OrvelIcon::flag},
        {TaskMenuAction::defer, u"Sona ertele"_s, OrvelIcon::deferToEnd},
        {TaskMenuAction::deleteTask, u"Çöp kutusuna taşı"_s, OrvelIcon::deleteBin},
    };
    EXPECT_EQ(overdue, expected);
    const std::vector<TaskMenuEntry> plain = taskMenuEntries(menuTask({.isPrioritized = true}));
    EXPECT_EQ(plain[0], (TaskMenuEntry{TaskMenuAction::edit, u"Düzenle"_s, OrvelIcon::edit}));
    EXPECT_EQ(plain[1],
              (TaskMenuEntry{TaskMenuAction::convertToRecurring, u"Tekrarlı göreve dönüştür"_s, OrvelIcon::repeat}));
    // Index 4 follows edit, convert, tags and copy. The action stays prioritize when the flag is
    // already set and just the label and icon change, so the action alone does not tell which way
    // to switch.
    EXPECT_EQ(plain[4], (TaskMenuEntry{TaskMenuAction::prioritize, u"Önceliği kaldır"_s, OrvelIcon::flagFilled}));
}

TEST(TaskMenu, HasTallRowsAndADividerBeforeTheLast)
{
    testing::ComponentPage page(OrvelTheme::light(), 420);
    page.add(new QLabel(u"Görevler"_s));
    page.show(360);
    // Yesterday's open occurrence yields seven entries, so the menu should hold eight actions,
    // with the divider at index 6 and the delete row at index 7.
    const std::vector<TaskMenuEntry> entries = taskMenuEntries(menuTask(seriesOccurrence(-1)));
    QMenu *menu = createTaskMenu(entries, &page.page);
    menu->popup(page.page.mapToGlobal(QPoint(40, 40)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));

    const QList<QAction *> actions = menu->actions();
    ASSERT_EQ(actions.size(), qsizetype(entries.size() + 1));
    for (qsizetype index = 0; index < actions.size(); ++index) {
        SCOPED_TRACE(index);
        QAction *action = actions[index];
        const bool divider = index == actions.size() - 2;
        EXPECT_EQ(action->isSeparator(), divider);
        EXPECT_EQ(menu->actionGeometry(action).height(), divider ? 16 : 48);
        if (divider)
            continue;
        // The divider has no entry, so the row after it is shifted back by one: action 7 reads
        // entry 6.
        const TaskMenuEntry &entry = entries[std::size_t(index < actions.size() - 2 ? index : index - 1)];
        EXPECT_EQ(action->text(), entry.label);
        EXPECT_EQ(taskMenuActionOf(action), entry.action);
        EXPECT_FALSE(action->icon().isNull());
    }
    EXPECT_TRUE(testing::saveScreenshot(*menu, u"task-menu"_s));

    // Hidden without a choice, it goes away by itself.
    const QPointer<QMenu> shown = menu;
    // The QPointer turns null when the menu is destroyed, and the wait below runs the event loop,
    // so a deletion deferred to a later turn still counts.
    menu->hide();
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown.isNull(); }));
}

} // namespace task_menu_test
} // namespace orvel
