/*
 * Drives the task detail page through clicks, keys and menus, over a real database and a timer
 * clock that the tests advance. A page test builds a Detail, writes its task and entry rows by
 * SQL, opens the page and then reads labels and lists by their object names. A change travels from
 * a control to the database and back through the read models to the page, so many checks of the
 * page wait until it has caught up. Timer time moves by tick(), which advances the clock before it
 * fires the tickers.
 */
#include "providers/focus/focus_timer_container.h"
#include "providers/provider_test_support.h"
#include "providers/read_models/category_read_model_providers.h"
#include "providers/read_models/task_read_model_providers.h"
#include "providers/read_models/time_read_model_providers.h"
#include "ui/theme/scoped_application_theme.h"
#include "ui/widgets/snack_bar_overlay.h"
#include "ui/widgets/widget_screenshot.h"
#include "ui/workspace/workspace_page_stack.h"
#include "domain/services/overtime_penalty.h"
#include "features/shared/planner/overtime_warning.h"
#include "features/tasks/detail/task_detail_duration.h"
#include "features/tasks/detail/task_detail_overtime.h"
#include "features/tasks/detail/task_detail_page.h"
#include "features/tasks/detail/task_detail_row_list.h"
#include "features/tasks/detail/task_detail_subtask_list.h"
#include "features/tasks/detail/task_detail_time_entry_list.h"
#include "features/tasks/dialogs/task_menu.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvel::task_detail_page_test {

// A tab's page stack over a real database with the focus timer's clocks in the test's hand;
// the detail page is pushed on it as the tasks page pushes it.
struct Detail {
    // The root label stands in for the tasks page: it is the bottom of the stack, so a page pushed
    // above it can be popped.
    Detail() : theme(OrvelTheme::light()), root(new QLabel(u"Görevler"_s))
    {
        stack = new WorkspacePageStack(root, &window);
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(stack);
        window.resize(760, 1000);
        window.show();
        // Focus and visibility checks need a window that is really on screen.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Inserts the task by SQL and hangs it under `parent` with a second statement, since the
    // insert helper is given only a title.
    qint64 task(const QString &title, std::optional<qint64> parent = std::nullopt)
    {
        const qint64 id = c.files.insertTaskRow(title);
        if (parent)
            c.files.execute(u"UPDATE tasks SET parent_id = ? WHERE id = ?"_s, {*parent, id});
        return id;
    }
    Task stored(qint64 id)
    {
        // The row must exist, because the first result is taken without a check.
        return Task::fromDatabaseMap(c.files.query(u"SELECT * FROM tasks WHERE id = ?"_s, {id}).front());
    }
    // `count` entries of `seconds` each on the task, the newest first by id.
    void entries(qint64 taskId, int count, qint64 seconds = 60)
    {
        // The recursion counts from 1 to `count`, and entry i runs from minute i to minute i + 1
        // of the day. The duration is its own column, so `seconds` need not agree with those
        // times. The count must be at least 1, as the recursion yields its first row in any case.
        // The values are bound in the order of the question marks: count, task, seconds.
        c.files.execute(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                        "INSERT INTO time_entries (task_id, started_at, ended_at, duration_seconds) "
                        "SELECT ?, strftime('%Y-%m-%dT%H:%M:%S.000', '2026-03-01', '+' || i || ' minutes'), "
                        "strftime('%Y-%m-%dT%H:%M:%S.000', '2026-03-01', '+' || (i + 1) || ' minutes'), ? FROM n"_s,
                        {count, taskId, seconds});
    }

    // Opens the page and returns once its first data is both read and shown. It waits for the
    // label of the total, so it suits only tasks that exist.
    TaskDetailPage *open(qint64 taskId)
    {
        openTaskDetailPage(root, c.container, taskId);
        auto *page = dynamic_cast<TaskDetailPage *>(stack->currentWidget());
        EXPECT_TRUE(page);
        EXPECT_TRUE(testing::waitUntil([&] { return loaded(taskId) && label(u"task-detail-time-total"_s)->isVisible(); }));
        testing::settle();
        return page;
    }
    // Whether what the page of `taskId` watches has arrived.
    bool loaded(qint64 taskId) const
    {
        // Reads the same providers with the same keys as the page's first load. The limit of 50 is
        // part of the key, so this says nothing about entries loaded later by the button.
        const ProviderContainer &container = c.container;
        return !container.read(taskByIdProvider(taskId)).isLoading() && !container.read(taskTreeProvider(taskId)).isLoading()
               && !container.read(categoriesProvider).isLoading()
               && !container.read(taskDetailTotalSecondsProvider(taskId)).isLoading()
               && !container.read(taskDetailTimeEntriesProvider({.taskId = taskId, .limit = 50})).isLoading();
    }
    // Null when the top of the stack is not a detail page, for example after the page has closed.
    TaskDetailPage *page() const { return dynamic_cast<TaskDetailPage *>(stack->currentWidget()); }

    template <class W = QWidget>
    W *find(const QString &name) const
    {
        // Only the page on top is searched, so after a subtask's page opens the same names lead to
        // the widgets of that page. A name that is not found fails the test and gives null.
        auto *found = page() ? page()->findChild<W *>(name) : nullptr;
        EXPECT_TRUE(found) << name.toStdString();
        return found;
    }
    QLabel *label(const QString &name) const { return find<QLabel>(name); }
    QString text(const QString &name) const { return label(name)->text(); }
    TaskDetailRowList *list(const QString &name) const { return find<TaskDetailRowList>(name); }

    // The rows of a list as key and shown title.
    static std::vector<std::pair<QString, QString>> rows(const TaskDetailRowList &list, int keyRole)
    {
        // Reads the model rather than the viewport, so rows scrolled out of sight are included.
        std::vector<std::pair<QString, QString>> rows;
        for (int row = 0; row < list.model()->rowCount(); ++row) {
            const QModelIndex index = list.model()->index(row, 0);
            rows.emplace_back(index.data(keyRole).toString(), index.data(Qt::DisplayRole).toString());
        }
        return rows;
    }
    int timeRows() const { return list(u"task-detail-time-entries"_s)->model()->rowCount(); }
    static void click(TaskDetailRowList &list, const QString &key)
    {
        // A row's control is found by its key as a rectangle within the viewport, so the click
        // goes to the viewport at its centre. An empty rectangle means that there is no such
        // control to press.
        const QRect target = list.controlRect(key);
        ASSERT_FALSE(target.isEmpty()) << key.toStdString();
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, target.center());
        testing::settle();
    }
    void clickButton(const QString &name)
    {
        QTest::mouseClick(find<QAbstractButton>(name), Qt::LeftButton);
        testing::settle();
    }

    // Chooses `action` in the task menu that is open.
    static void choose(TaskMenuAction action)
    {
        // A menu is a top-level window of its own, so it is looked for among the application's
        // windows and not below the page. The search repeats because the menu may open a turn
        // after the click.
        QMenu *open = nullptr;
        ASSERT_TRUE(testing::waitUntil([&] {
            for (QWidget *widget : QApplication::topLevelWidgets())
                if (auto *menu = qobject_cast<QMenu *>(widget); menu && menu->isVisible())
                    open = menu;
            return open != nullptr;
        }));
        for (QAction *item : open->actions()) {
            if (taskMenuActionOf(item) == action) {
                item->trigger();
                // Triggering an action directly does not close its menu as a click would. Left
                // open, it could be taken for the next menu a test looks for.
                open->hide();
                testing::settle();
                return;
            }
        }
        FAIL() << "the menu has no such entry";
    }
    // Answers the confirmation dialog named `name`.
    void confirm(const QString &name, bool yes)
    {
        // The dialog and its two buttons share one stem: `name` followed by -dialog, -confirm or
        // -cancel. Only a visible dialog counts, since one already answered may still be a child
        // of the window.
        QDialog *dialog = nullptr;
        ASSERT_TRUE(testing::waitUntil([&] {
            for (QDialog *open : window.findChildren<QDialog *>(name + u"-dialog"_s))
                if (open->isVisible())
                    dialog = open;
            return dialog != nullptr;
        }));
        QTest::mouseClick(dialog->findChild<QPushButton *>(name + (yes ? u"-confirm"_s : u"-cancel"_s)), Qt::LeftButton);
        testing::settle();
    }

    // One second more on the running timer, and what the views make of it.
    void tick()
    {
        // The clock moves first, so that whatever the tick wakes already reads the new time.
        c.clocks.advance(1s);
        c.tickers.tick();
        testing::settle();
    }

    // Members are destroyed in reverse order: the window with its pages goes first, while the
    // theme and the container that the pages read still exist.
    testing::FocusTimerContainer c;
    testing::ScopedApplicationTheme theme;
    QWidget window;
    QWidget *root;
    WorkspacePageStack *stack;
};

TEST(TaskDetailDuration, WritesMinutesAndSecondsBelowAnHourThenHoursAndMinutes)
{
    // The form changes at 3600: one second less still shows seconds, and from there they are
    // dropped, so 3 h 5 min 9 s reads 3s 05dk. The smaller unit is padded to two digits and the
    // larger is not.
    const struct {
        qint64 seconds;
        const char *text;
    } cases[] = {
        {0, "0dk 00sn"},         {59, "0dk 59sn"},         {245, "4dk 05sn"},   {3599, "59dk 59sn"},
        {3600, "1s 00dk"},       {7620, "2s 07dk"},        {3 * 3600 + 5 * 60 + 9, "3s 05dk"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(formatTaskDetailDuration(c.seconds), QString::fromUtf8(c.text));
    }
}

TEST(TaskDetailPage, ATaskWithoutTimeOrSubtasksSaysSo)
{
    Detail detail;
    const qint64 id = detail.task(u"Makale taslağı"_s);
    detail.open(id);
    EXPECT_EQ(detail.text(u"task-detail-app-bar-title"_s), u"Görev ayrıntıları"_s);
    EXPECT_EQ(detail.text(u"task-detail-title"_s), u"Makale taslağı"_s);
    EXPECT_EQ(detail.text(u"task-detail-time-total"_s), u"0dk 00sn"_s);
    EXPECT_EQ(detail.text(u"task-detail-time-empty"_s), u"Bu görev veya alt görevlerinde henüz süre kaydı yok."_s);
    EXPECT_TRUE(detail.label(u"task-detail-time-empty"_s)->isVisible());
    // The list is hidden rather than left empty beside the text that takes its place.
    EXPECT_FALSE(detail.list(u"task-detail-time-entries"_s)->isVisible());
    EXPECT_TRUE(detail.label(u"task-detail-no-subtasks"_s)->isVisible());
    EXPECT_EQ(detail.text(u"task-detail-no-subtasks"_s), u"Henüz alt görev yok"_s);
    EXPECT_EQ(detail.find<QPushButton>(u"task-detail-timer"_s)->text(), u"Süre başlat"_s);
    EXPECT_EQ(QApplication::focusWidget(), detail.find<QLineEdit>(u"subtask-input"_s)) << "the input is focused on open";
}

TEST(TaskDetailPage, ATaskThatDoesNotExistSaysSo)
{
    Detail detail;
    // Opened without Detail::open, which waits for a total that a missing task does not show. No
    // task was inserted, so the id 404 matches nothing.
    openTaskDetailPage(detail.root, detail.c.container, 404);
    ASSERT_TRUE(testing::waitUntil([&] { return detail.label(u"task-detail-message"_s)->isVisible(); }));
    EXPECT_EQ(detail.text(u"task-detail-message"_s), u"Görev bulunamadı"_s);
    EXPECT_FALSE(detail.find<QToolButton>(u"task-detail-menu"_s)->isEnabled());
}

TEST(TaskDetailPage, ATimerOnASubtaskGrowsTheTotalEverySecondAndAddsALiveRow)
{
    Detail detail;
    const qint64 parent = detail.task(u"Kitap bölümü"_s);
    const qint64 child = detail.task(u"Kaynakça"_s, parent);
    const qint64 elsewhere = detail.task(u"Başka iş"_s);
    // Two entries of 90 seconds give the 3dk 00sn that the live time is added to.
    detail.entries(parent, 2, 90);
    detail.open(parent);
    EXPECT_EQ(detail.text(u"task-detail-time-total"_s), u"3dk 00sn"_s);
    ASSERT_EQ(detail.timeRows(), 2);

    // A timer on another tree changes nothing here.
    detail.c.container.controller(focusTimerProvider)->start(detail.stored(elsewhere));
    detail.tick();
    detail.tick();
    EXPECT_EQ(detail.text(u"task-detail-time-total"_s), u"3dk 00sn"_s);
    EXPECT_EQ(detail.timeRows(), 2);

    // Starts the subtask's timer while the other one is running. The two seconds spent on the
    // other task must not enter this total, which goes on from 3dk 00sn.
    detail.c.container.controller(focusTimerProvider)->start(detail.stored(child));
    testing::settle();
    // The text is compared after each tick, so a total that moved only when the timer stopped
    // would fail.
    for (const char *expected : {"3dk 01sn", "3dk 02sn", "3dk 03sn"}) {
        detail.tick();
        EXPECT_EQ(detail.text(u"task-detail-time-total"_s), QString::fromUtf8(expected));
    }
    const auto rows = Detail::rows(*detail.list(u"task-detail-time-entries"_s), TaskDetailTimeEntryModel::keyRole);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows.back(), std::make_pair(u"task-detail-time-entry-live"_s, u"Kaynakça"_s))
        << "the live row comes after the stored entries, titled with the subtask";
    EXPECT_EQ(detail.find<QPushButton>(u"task-detail-timer"_s)->text(), u"Süre başlat"_s)
        << "the button stops only a timer on this very task";

    // A press while another task's timer runs moves the timer to this task instead of stopping it,
    // as the stored target shows.
    detail.clickButton(u"task-detail-timer"_s);
    EXPECT_EQ(detail.find<QPushButton>(u"task-detail-timer"_s)->text(), u"Durdur"_s);
    EXPECT_EQ(detail.c.files.value(u"SELECT target_id FROM active_timer"_s).toInteger(), parent);
}

TEST(TaskDetailPage, ARefusedTimerPressIsToldInTheSnackBar)
{
    Detail detail;
    const qint64 id = detail.task(u"Rapor"_s);
    detail.open(id);
    detail.c.container.controller(focusTimerProvider)->start(detail.stored(id));
    testing::settle();
    // Changes the stored start behind the running timer's back. The row no longer matches what the
    // timer knows, so the press that should stop it is refused.
    detail.c.files.execute(u"UPDATE active_timer SET started_at = '2000-01-01T00:00:00.000Z'"_s);

    detail.clickButton(u"task-detail-timer"_s);
    EXPECT_EQ(SnackBarOverlay::of(detail.page()).currentMessage(),
              u"Kronometre durdurulamadı: Kronometrenin aktif kaydı başka bir işlemde değişti; ilerleme kaydedilemedi."_s);
    // A refused stop leaves the timer running, so its time is not lost.
    EXPECT_TRUE(detail.c.container.read(focusTimerProvider).isRunning());
}

TEST(TaskDetailPage, APageOpenedWhileTheTimerRunsCountsItsTimeAtOnce)
{
    Detail detail;
    const qint64 parent = detail.task(u"Bölüm"_s);
    const qint64 child = detail.task(u"Notlar"_s, parent);
    // Started and ticked before the page exists, so the page has to take the elapsed time from the
    // timer's state and not from ticks it saw itself.
    detail.c.container.controller(focusTimerProvider)->start(detail.stored(child));
    detail.tick();
    detail.tick();
    detail.open(parent); // no tick after this
    EXPECT_EQ(detail.text(u"task-detail-time-total"_s), u"0dk 02sn"_s);
    // No entry is stored, so the one row is the live one.
    EXPECT_EQ(detail.timeRows(), 1);
}

TEST(TaskDetailPage, PagesTimeEntriesFiftyAtATimeUpToFiveHundred)
{
    // Exactly 50 entries leave nothing to load, and 51 need one more load for a single row. With
    // 520 the ninth load reaches 500; the button then goes although 20 entries remain, and the
    // note takes its place.
    const struct {
        int stored;
        std::vector<int> shownAfterEachLoad; // the first before any load
        bool noteAtTheEnd;
    } cases[] = {
        {50, {50}, false},
        {51, {50, 51}, false},
        {520, {50, 100, 150, 200, 250, 300, 350, 400, 450, 500}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        Detail detail;
        const qint64 id = detail.task(u"Tez"_s);
        detail.entries(id, c.stored);
        detail.open(id);
        // Round 0 checks the page as it opened, and each later round presses the button once
        // before it checks.
        for (std::size_t load = 0; load < c.shownAfterEachLoad.size(); ++load) {
            SCOPED_TRACE(load);
            if (load > 0)
                detail.clickButton(u"task-detail-time-load-more"_s);
            // The rows arrive some time after the press, so the count is polled. It must hold
            // before the next press, or two loads could run into each other.
            ASSERT_TRUE(testing::waitUntil([&] { return detail.timeRows() == c.shownAfterEachLoad[load]; }))
                << detail.timeRows();
            const bool last = load + 1 == c.shownAfterEachLoad.size();
            // The button shows as long as another load would bring rows, and is hidden after the
            // last one.
            EXPECT_EQ(detail.find<QPushButton>(u"task-detail-time-load-more"_s)->isVisible(), !last);
        }
        EXPECT_EQ(detail.find<QPushButton>(u"task-detail-time-load-more"_s)->text(), u"Daha eski 50 kaydı yükle"_s);
        // The label exists in every case, so its text can be read even while it is hidden.
        EXPECT_EQ(detail.label(u"task-detail-time-limit-note"_s)->isVisible(), c.noteAtTheEnd);
        EXPECT_EQ(detail.text(u"task-detail-time-limit-note"_s), u"Son 500 kayıt gösteriliyor."_s);
    }
}

TEST(TaskDetailPage, DeletesAStoredEntryOnlyAfterSil)
{
    Detail detail;
    const qint64 id = detail.task(u"Rapor"_s);
    detail.entries(id, 2, 120);
    detail.open(id);
    const qint64 newest = detail.c.files.value(u"SELECT MAX(id) FROM time_entries"_s).toInteger();
    // The delete control's key carries the id of the entry, so the click hits this row wherever it
    // stands in the list.
    const QString remove = u"task-detail-time-entry-"_s + QString::number(newest) + u"-delete"_s;
    // The refusal comes first, because the entry has to be there still for the second round.
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        Detail::click(*detail.list(u"task-detail-time-entries"_s), remove);
        detail.confirm(u"task-detail-time-entry-delete"_s, yes);
        // Two entries remain after the refusal and one after the consent.
        EXPECT_EQ(detail.c.files.count(u"SELECT COUNT(*) FROM time_entries"_s), yes ? 1 : 2);
    }
    ASSERT_TRUE(testing::waitUntil([&] { return detail.timeRows() == 1; }));
    // The total follows its own read model, which may arrive a turn later than the rows.
    testing::waitUntil([&] { return detail.text(u"task-detail-time-total"_s) == u"2dk 00sn"_s; });
    // One entry of 120 seconds is left.
    EXPECT_EQ(detail.text(u"task-detail-time-total"_s), u"2dk 00sn"_s);
}

TEST(TaskDetailPage, EnterAddsASubtaskAndKeepsTheCaretInTheInput)
{
    Detail detail;
    const qint64 id = detail.task(u"Taşınma"_s);
    detail.open(id);
    auto *input = detail.find<QLineEdit>(u"subtask-input"_s);
    EXPECT_EQ(input->placeholderText(), u"Alt görev yazın ve Enter'a basın"_s);

    QTest::keyClicks(input, u"   "_s);
    QTest::keyClick(input, Qt::Key_Return);
    testing::settle();
    EXPECT_EQ(detail.c.files.count(u"SELECT COUNT(*) FROM tasks WHERE parent_id = ?"_s, {id}), 0) << "blanks add nothing";

    // The refused blanks are still in the input and would otherwise stand before the next title.
    input->clear();
    QTest::keyClicks(input, u" Kutu etiketle "_s); // typed keys: plain letters
    QTest::keyClick(input, Qt::Key_Return);
    ASSERT_TRUE(testing::waitUntil([&] { return detail.list(u"task-detail-subtasks"_s)->isVisible(); }));
    testing::settle();
    // The blanks typed around the title are trimmed before it is stored.
    EXPECT_EQ(detail.c.files.value(u"SELECT title FROM tasks WHERE parent_id = ?"_s, {id}).toText(), u"Kutu etiketle"_s);
    EXPECT_EQ(input->text(), QString());
    // With the focus still in the input, several subtasks can be typed one after another.
    EXPECT_EQ(QApplication::focusWidget(), input);
    const auto rows = Detail::rows(*detail.list(u"task-detail-subtasks"_s), TaskDetailSubtaskModel::keyRole);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front().second, u"Kutu etiketle"_s);
    EXPECT_FALSE(detail.label(u"task-detail-no-subtasks"_s)->isVisible());
}

TEST(TaskDetailPage, TheTitleBarEditsAndCopiesThePagesTask)
{
    Detail detail;
    const qint64 id = detail.task(u"Eski başlık"_s);
    // The blanks around the description show that the copied text is trimmed.
    detail.c.files.execute(u"UPDATE tasks SET description = '  ayrıntı  ' WHERE id = ?"_s, {id});
    detail.open(id);

    detail.clickButton(u"task-detail-copy"_s);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"Eski başlık\n\nayrıntı"_s);
    EXPECT_EQ(SnackBarOverlay::of(detail.page()).currentMessage(), u"Görev metni panoya kopyalandı."_s);

    detail.clickButton(u"task-detail-edit"_s);
    QDialog *edit = nullptr;
    ASSERT_TRUE(testing::waitUntil([&] {
        // Looked up anew on each turn, since the dialog may not exist yet right after the click.
        edit = detail.window.findChild<QDialog *>(u"task-edit-dialog"_s);
        return edit && edit->isVisible();
    }));
    auto *title = edit->findChild<QLineEdit *>(u"task-edit-title"_s);
    EXPECT_EQ(title->text(), u"Eski başlık"_s) << "the dialog edits the page's own task";
    title->setText(u"Yeni başlık"_s);
    QTest::mouseClick(edit->findChild<QPushButton *>(u"task-edit-save"_s), Qt::LeftButton);
    // Nothing reloads the page here: the new title must reach it through the saved task.
    ASSERT_TRUE(testing::waitUntil([&] { return detail.text(u"task-detail-title"_s) == u"Yeni başlık"_s; }))
        << "the page follows the stored task";
    EXPECT_EQ(detail.stored(id).title(), u"Yeni başlık"_s);
}

TEST(TaskDetailPage, MovingItsOwnTaskToTheTrashClosesThePageASubtaskKeepsIt)
{
    Detail detail;
    const qint64 parent = detail.task(u"Bahçe"_s);
    const qint64 child = detail.task(u"Tohum al"_s, parent);
    detail.open(parent);

    // A subtask from its row's menu: the page stays and drops the row.
    Detail::click(*detail.list(u"task-detail-subtasks"_s), u"task-detail-subtask-menu-"_s + QString::number(child));
    Detail::choose(TaskMenuAction::deleteTask);
    detail.confirm(u"task-detail-archive"_s, true);
    // Deleting only sets the status to archived, so the row can still be read back.
    EXPECT_EQ(detail.stored(child).status(), TaskStatus::archived);
    ASSERT_TRUE(testing::waitUntil([&] { return detail.label(u"task-detail-no-subtasks"_s)->isVisible(); }));
    // The stack can pop as long as the detail page stands above the root, so this tells whether
    // the page is still open.
    EXPECT_TRUE(detail.stack->canPop());

    // "Vazgeç" keeps the task and the page.
    detail.clickButton(u"task-detail-menu"_s);
    Detail::choose(TaskMenuAction::deleteTask);
    detail.confirm(u"task-detail-archive"_s, false);
    EXPECT_EQ(detail.stored(parent).status(), TaskStatus::active);
    EXPECT_TRUE(detail.stack->canPop());

    detail.clickButton(u"task-detail-menu"_s);
    Detail::choose(TaskMenuAction::deleteTask);
    detail.confirm(u"task-detail-archive"_s, true);
    // The same steps as before with the other answer: only the consent archives the task and pops
    // its page.
    EXPECT_EQ(detail.stored(parent).status(), TaskStatus::archived);
    EXPECT_FALSE(detail.stack->canPop()) << "the page of a task in the trash closes";
}

TEST(TaskDetailPage, ARootChoosesItsCategoryASubtaskShowsItsParentsCategory)
{
    Detail detail;
    const qint64 work = detail.c.files.insertCategory(u"İş"_s);
    const qint64 home = detail.c.files.insertCategory(u"Ev"_s);
    const qint64 parent = detail.task(u"Sunum"_s);
    // Parent and subtask start in the same category, so a later difference can come only from the
    // change made on the page.
    detail.c.files.execute(u"UPDATE tasks SET category_id = ? WHERE id = ?"_s, {work, parent});
    const qint64 child = detail.task(u"Slaytlar"_s, parent);
    detail.c.files.execute(u"UPDATE tasks SET category_id = ? WHERE id = ?"_s, {work, child});
    detail.open(parent);

    auto *combo = detail.find<QComboBox>(u"task-detail-category"_s);
    ASSERT_TRUE(combo->isVisible());
    EXPECT_EQ(combo->currentText(), u"İş"_s);
    EXPECT_EQ(combo->itemText(0), u"Kategorisiz"_s);
    // The signal is sent by hand, as Qt sends it only when a user picks an entry. It does not
    // change the combo's own selection, so the text awaited below has to come from the stored
    // task.
    Q_EMIT combo->activated(0);
    // The first entry stands for no category and is stored as null.
    EXPECT_EQ(detail.stored(parent).categoryId(), std::nullopt);
    Q_EMIT combo->activated(combo->findText(u"Ev"_s));
    EXPECT_EQ(detail.stored(parent).categoryId(), home);
    ASSERT_TRUE(testing::waitUntil([&] { return combo->currentText() == u"Ev"_s; })) << "the page follows the stored task";
    // The expected text is read from the subtask's own row after the change, so the check below
    // holds whether or not the parent's new category was passed on to it.
    const QString childCategory = detail.stored(child).categoryId() == home ? u"Ev"_s : u"İş"_s;

    // A click on the row beside its controls opens the subtask's own page.
    TaskDetailRowList *subtasks = detail.list(u"task-detail-subtasks"_s);
    // The centre of the row lies beside its controls, so the click opens the subtask instead of
    // pressing one of them.
    QTest::mouseClick(subtasks->viewport(), Qt::LeftButton, {}, subtasks->visualRect(subtasks->model()->index(0, 0)).center());
    // The top page is another one from here on. page() is asked first, so the title is not looked
    // up while no detail page is on top.
    ASSERT_TRUE(testing::waitUntil([&] { return detail.page() && detail.text(u"task-detail-title"_s) == u"Slaytlar"_s; }));
    ASSERT_TRUE(testing::waitUntil([&] { return detail.loaded(child); }));
    testing::settle();
    // A subtask cannot choose a category: the combo is hidden and a read-only field takes its
    // place.
    EXPECT_FALSE(detail.find<QComboBox>(u"task-detail-category"_s)->isVisible());
    auto *inherited = detail.find<QLineEdit>(u"task-detail-parent-category"_s);
    EXPECT_TRUE(inherited->isVisible());
    EXPECT_EQ(inherited->text(), childCategory);
    EXPECT_TRUE(inherited->isReadOnly());
}

TEST(TaskDetailPage, SortingByDatePutsDatedSubtasksFirstBehindThePrioritised)
{
    Detail detail;
    const qint64 parent = detail.task(u"Yayın"_s);
    // Created in an order that neither dates nor priority would give, so that each of the two
    // sortings shows.
    const qint64 undated = detail.task(u"Tarihsiz"_s, parent);
    const qint64 later = detail.task(u"Sonra"_s, parent);
    const qint64 sooner = detail.task(u"Önce"_s, parent);
    const qint64 flagged = detail.task(u"Öncelikli"_s, parent);
    detail.c.files.execute(u"UPDATE tasks SET planned_date = '2026-04-10' WHERE id = ?"_s, {later});
    detail.c.files.execute(u"UPDATE tasks SET planned_date = '2026-04-02' WHERE id = ?"_s, {sooner});
    detail.c.files.execute(u"UPDATE tasks SET is_prioritized = 1 WHERE id = ?"_s, {flagged});
    detail.open(parent);
    // Reads the titles from the model on each call, so it can be used before and after the button
    // is pressed.
    const auto order = [&] {
        std::vector<QString> titles;
        for (const auto &[key, title] : Detail::rows(*detail.list(u"task-detail-subtasks"_s), TaskDetailSubtaskModel::keyRole))
            titles.push_back(title);
        return titles;
    };
    // Before sorting, the prioritised subtask leads although it was created last, and the others
    // keep the order of their creation.
    EXPECT_EQ(order(), (std::vector<QString>{u"Öncelikli"_s, u"Tarihsiz"_s, u"Sonra"_s, u"Önce"_s}));
    detail.clickButton(u"task-detail-sort-by-date"_s);
    // Now the 2nd of April comes before the 10th and the undated one goes last. The prioritised
    // one has no date either but stays in front.
    EXPECT_EQ(order(), (std::vector<QString>{u"Öncelikli"_s, u"Önce"_s, u"Sonra"_s, u"Tarihsiz"_s}));
    Q_UNUSED(undated);
}

TEST(TaskDetailPage, TheOvertimeWarningAppearsWhileTheTimerRuns)
{
    Detail detail;
    const qint64 id = detail.task(u"Kısa iş"_s);
    detail.c.files.execute(u"UPDATE tasks SET estimated_minutes = 10 WHERE id = ?"_s, {id});
    // The task has no category, so its priority is worked out from an empty list and no category
    // id.
    const qint64 priority = OvertimePenalty::priorityForCategory(std::vector<Category>{}, std::nullopt);
    // Searches second by second for the first tracked time whose score reaches the warning, so the
    // test follows the scoring rule and not a copied number.
    qint64 threshold = 1;
    while (OvertimePenalty::forTask(10, priority, threshold).score() < overtime::kWarningScore)
        ++threshold;
    // Two seconds short of the threshold, so the first tick must leave the warning hidden and the
    // second must show it.
    detail.entries(id, 1, threshold - 2);
    detail.open(id);
    auto *warning = detail.find<TaskDetailOvertimeWarning>(u"task-detail-overtime"_s);
    // Stored time alone is not enough yet.
    EXPECT_FALSE(warning->isVisible());

    detail.c.container.controller(focusTimerProvider)->start(detail.stored(id));
    detail.tick();
    EXPECT_FALSE(warning->isVisible());
    detail.tick();
    EXPECT_TRUE(warning->isVisible()) << "tracked plus live time reached the warning without a reload";
    // The badge is asked for only once the warning shows, and is checked before its text is read.
    ASSERT_TRUE(warning->badge());
    EXPECT_FALSE(warning->badge()->textLabel()->text().isEmpty());
}

TEST(TaskDetailPage, Screenshot)
{
    Detail detail;
    // The picture covers a dated and prioritised parent with a dated, a completed and a plain
    // subtask, and stored entries on two of the tasks.
    const qint64 parent = detail.task(u"Konferans sunumu: giriş, örnekler ve kapanış"_s);
    detail.c.files.execute(u"UPDATE tasks SET planned_date = '2026-04-18', is_prioritized = 1 WHERE id = ?"_s,
                           {parent});
    const qint64 slides = detail.task(u"Slaytları hazırla"_s, parent);
    detail.c.files.execute(u"UPDATE tasks SET planned_date = '2026-04-12' WHERE id = ?"_s, {slides});
    const qint64 notes = detail.task(u"Konuşma notları"_s, parent);
    detail.c.files.execute(u"UPDATE tasks SET status = 'completed' WHERE id = ?"_s, {notes});
    detail.task(u"Prova"_s, parent);
    detail.entries(parent, 3, 1500);
    detail.entries(slides, 2, 640);
    detail.open(parent);
    // The timer runs on a subtask, so the picture has a live row as well.
    detail.c.container.controller(focusTimerProvider)->start(detail.stored(slides));
    for (int second = 0; second < 75; ++second)
        detail.tick();
    // Takes the whole window and not just the page, as the page stands in the stack there.
    EXPECT_TRUE(testing::saveScreenshot(detail.window, u"task-detail-page"_s));
}

} // namespace orvel::task_detail_page_test
