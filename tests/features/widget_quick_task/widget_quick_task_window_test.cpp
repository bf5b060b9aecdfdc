/*
 * Drives the quick-task window as the native widget would: a peer on the other end of the channel
 * sends reset, the tests fill in the page, and the finish that comes back is compared with the
 * tasks table. The database is opened once the window is shown, and a session begins with a reset
 * carrying an id, so showWindow() comes before reset() and reset() before the input helpers. The
 * host's callbacks read the fixture's clock and failure switch, which a test sets beforehand. The
 * flattening of the category tree is tested by itself, without a window.
 */
#include "features/widget_quick_task/widget_assignment_sheet.h"
#include "features/widget_quick_task/widget_quick_task_session_host.h"

#include "data/planner_test_database.h"
#include "providers/container/provider_container.h"
#include "providers/core_providers.h"
#include "ui/theme/scoped_application_theme.h"
#include "ui/widgets/widget_screenshot.h"
#include "widget_channel_peer.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// The quick-task window over a real schema-91 file, with the test as the native widget.
class WidgetQuickTaskWindowTest : public ::testing::Test {
protected:
    // Category 5 lies under 4. The ids 4, 5 and 9 reappear at the end of the assignment keys the
    // tests pick and in the columns of the saved task.
    WidgetQuickTaskWindowTest()
    {
        files.execute(u"INSERT INTO categories (id, name, parent_id, created_at, sort_order) VALUES "
                      "(4, 'İş', NULL, '2025-01-01', 0), (5, 'Toplantılar', 4, '2025-01-01', 0)"_s);
        files.execute(u"INSERT INTO creator_platforms (id, name, created_at) VALUES (9, 'YouTube', '2025-01-01')"_s);
    }

    void showWindow()
    {
        host.resize(480, 760);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        // The opening is counted before it can throw, so this wait also ends in the test with the
        // failing database.
        ASSERT_TRUE(testing::processEventsUntil([&] { return opened > 0; }));
    }
    // Starts a session and waits for the card to be in place; with `screenshot`, a picture of
    // the card growing out of the widget is kept on the way.
    WidgetQuickTaskPage *reset(const char *sessionId = "s-1", const QString &screenshot = {})
    {
        const Json bounds = {{"left", 40}, {"top", 400}, {"right", 440}, {"bottom", 520}};
        // The reply carries the id trimmed, so " s-1 " comes back as "s-1". The ASSERT macros need
        // a function returning void, hence the EXPECTs in this one.
        EXPECT_EQ(widget.callText(u"reset"_s, {{"sessionId", sessionId}, {"sourceBounds", bounds}}),
                  u"{\"sessionId\":\""_s + QString::fromUtf8(sessionId).trimmed() + u"\",\"reset\":true}"_s);
        WidgetQuickTaskPage *page = host.page();
        if (!screenshot.isEmpty()) {
            EXPECT_TRUE(testing::processEventsUntil([&] { return page->entrance() >= 0.4; }));
            EXPECT_TRUE(testing::saveScreenshot(host, screenshot));
        }
        EXPECT_TRUE(testing::processEventsUntil([&] { return page->entrance() >= 1; }));
        return page;
    }
    template <class W>
    W *find(const QString &key)
    {
        W *found = host.findChild<W *>(key);
        EXPECT_NE(found, nullptr) << key.toStdString();
        return found;
    }
    void click(const QString &key) { QTest::mouseClick(find<QPushButton>(key), Qt::LeftButton); }
    void type(const QString &title)
    {
        QLineEdit *input = find<QLineEdit>(u"widget-quick-task-input"_s);
        input->setText(title);
    }
    // Picks the sheet's row with `key`; with `screenshot`, the sheet is kept as a picture first.
    void pickAssignment(const QString &key, const QString &screenshot = {})
    {
        click(u"widget-quick-task-assignment"_s);
        QDialog *sheet = nullptr;
        ASSERT_TRUE(testing::processEventsUntil([&] {
            // A sheet closed by an earlier pick may still be a child of the host, so the visible
            // one is taken and not simply the first with the name.
            for (QDialog *shown : host.findChildren<QDialog *>(u"widget-quick-task-assignment-sheet"_s))
                sheet = shown->isVisible() ? shown : sheet;
            return sheet != nullptr;
        }));
        auto *list = sheet->findChild<QAbstractItemView *>(u"widget-quick-task-assignment-list"_s);
        // Searches from the first row for one exact hit on the key and then clicks the centre of
        // that row. Unlike a row number, the key does not depend on how the list is sorted.
        const QModelIndexList rows = list->model()->match(list->model()->index(0, 0), widget_assignment_sheet::keyRole,
                                                          key, 1, Qt::MatchExactly);
        ASSERT_EQ(rows.size(), 1) << key.toStdString();
        if (!screenshot.isEmpty()) {
            EXPECT_TRUE(testing::saveScreenshotWith(host, *sheet, screenshot));
        }
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(rows.front()).center());
        ASSERT_TRUE(testing::processEventsUntil([&] { return !sheet->isVisible(); }));
    }
    // The highest id is the task inserted last. front() needs a row, so this is called after a
    // finish that created one.
    SqlRow newestTask() { return files.query(u"SELECT * FROM tasks ORDER BY id DESC LIMIT 1"_s).front(); }
    bool finished() { return widget.received.contains(u"finish"_s); }

    testing::ScopedApplicationTheme theme{OrvelTheme::dark()}; // as the window's entry sets it
    testing::PlannerTestDatabase files;
    ProviderContainer container{{appDatabaseBinding(files.database())}};
    testing::WidgetChannelPeer widget{widget_quick_task::channelName()};
    // The host asks for the time through its clock callback, so changing this moves the day that
    // today and tomorrow refer to.
    Instant now = Instant::local(2025, 6, 10, 9, 0);
    int opened = 0;
    bool failOpening = false;
    int closedByItself = 0;
    // The last member, since it is built from the container and the channel and its callbacks use
    // the counters above; it is therefore destroyed before them.
    WidgetQuickTaskSessionHost host{{.container = &container,
                                     .channel = widget.ends.program,
                                     .openDatabase =
                                         [this] {
                                             ++opened;
                                             if (failOpening)
                                                 throw StateError(u"kilitli"_s);
                                             files.database().databaseFilePath();
                                         },
                                     .closeActivity = [this] { ++closedByItself; },
                                     .clock = [this] { return now; }}};
};

TEST_F(WidgetQuickTaskWindowTest, OnlyAResetWithAnIdStartsAFreshPageEvenForTheSameId)
{
    showWindow();
    EXPECT_EQ(widget.received, QStringList{u"bridgeReady"_s});
    EXPECT_EQ(host.page(), nullptr);
    WidgetQuickTaskPage *first = reset(" s-1 ", u"widget_quick_task_entrance"_s);
    type(u"Yarım kalan başlık"_s);

    // A blank id and a missing one are both refused without touching the page: the pointer stays
    // the same and the half-typed title is still there.
    EXPECT_EQ(widget.callText(u"reset"_s, {{"sessionId", "   "}}), uR"({"reset":false})"_s);
    EXPECT_EQ(widget.callText(u"reset"_s, {{"id", "s-2"}}), uR"({"reset":false})"_s);
    EXPECT_EQ(host.page(), first);
    EXPECT_EQ(find<QLineEdit>(u"widget-quick-task-input"_s)->text(), u"Yarım kalan başlık"_s);

    reset("s-1");
    // Refused resets do not count. The two accepted ones give generation 2, and the identity
    // "s-1:2" tells this page from the earlier one with the same id.
    EXPECT_EQ(host.generation(), 2);
    EXPECT_EQ(host.page()->property("sessionIdentity").toString(), u"s-1:2"_s);
    EXPECT_EQ(find<QLineEdit>(u"widget-quick-task-input"_s)->text(), QString());
    EXPECT_EQ(widget.callText(u"close"_s), u"notImplemented: Unknown quick-task native method: close"_s);
}

TEST_F(WidgetQuickTaskWindowTest, ABlankTitleIsRefusedAndATypedOneIsAddedWithItsCategoryAndDayThenFinishes)
{
    showWindow();
    reset();
    type(u"   "_s);
    QTest::keyClick(find<QLineEdit>(u"widget-quick-task-input"_s), Qt::Key_Return);
    EXPECT_EQ(find<QLabel>(u"widget-quick-task-title-error"_s)->text(), u"Görev başlığı boş olamaz."_s);
    const qint64 before = files.count(u"SELECT COUNT(*) FROM tasks"_s);
    EXPECT_FALSE(finished());

    type(u"Haftalık raporu gönder"_s);
    pickAssignment(u"widget-quick-task-assignment-category-5"_s);
    click(u"widget-quick-task-date-today"_s);
    EXPECT_EQ(find<QPushButton>(u"widget-quick-task-assignment"_s)->text(), u"Toplantılar"_s);
    EXPECT_EQ(find<QPushButton>(u"widget-quick-task-date-picker"_s)->text(), u"10.06.2025"_s);
    EXPECT_TRUE(find<QPushButton>(u"widget-quick-task-date-today"_s)->isChecked());
    EXPECT_TRUE(testing::saveScreenshot(host, u"widget_quick_task_window"_s));

    click(u"widget-quick-task-submit"_s);
    ASSERT_TRUE(testing::processEventsUntil([&] { return finished(); }));
    EXPECT_EQ(widget.sent.last(), uR"(finish({"created":true,"sessionId":"s-1"}))"_s);
    EXPECT_EQ(files.count(u"SELECT COUNT(*) FROM tasks"_s), before + 1);
    const SqlRow task = newestTask();
    EXPECT_EQ(task.text(u"title"_s), u"Haftalık raporu gönder"_s);
    EXPECT_EQ(task.integer(u"category_id"_s), 5);
    // The stored text is an instant; in local time it has to be midnight of the chosen day, not
    // the 09:00 of the clock.
    EXPECT_EQ(Instant::parse(task.text(u"planned_date"_s)).toLocal(), Instant::local(2025, 6, 10));
    // Finishing: every control is inactive and a second finish never goes out.
    EXPECT_FALSE(find<QPushButton>(u"widget-quick-task-submit"_s)->isEnabled());
    EXPECT_EQ(widget.received.count(u"finish"_s), 1);
    // The peer took the finish, so the host does not close the window itself. The test with the
    // notImplemented answer takes the other course.
    EXPECT_EQ(closedByItself, 0);
}

TEST_F(WidgetQuickTaskWindowTest, TomorrowIsTheNextCalendarDayAcrossADaylightSavingChange)
{
    // 30 March and 26 October 2025 have 23 and 25 hours in Europe/Berlin: midnight plus
    // 86,400 seconds lands at 01:00 of the next day, or at 23:00 of the same day.
    for (const QDate today : {QDate(2025, 3, 30), QDate(2025, 10, 26), QDate(2025, 12, 31)}) {
        SCOPED_TRACE(today.toString(Qt::ISODate).toStdString());
        now = Instant::local(today.year(), today.month(), today.day(), 12, 0);
        if (!host.isVisible())
            showWindow();
        // The finish of the previous day would make finished() true at once, so the record is
        // emptied before the new session starts.
        widget.received.clear();
        reset();
        type(u"Yarın için"_s);
        click(u"widget-quick-task-date-tomorrow"_s);
        EXPECT_TRUE(find<QPushButton>(u"widget-quick-task-date-tomorrow"_s)->isChecked());
        EXPECT_FALSE(find<QPushButton>(u"widget-quick-task-date-today"_s)->isChecked());
        click(u"widget-quick-task-submit"_s);
        ASSERT_TRUE(testing::processEventsUntil([&] { return finished(); }));
        // The expected value is reached through the calendar date, for example 30 March plus one
        // day, and only then turned into midnight, so the length of the day does not enter it.
        EXPECT_EQ(Instant::parse(newestTask().text(u"planned_date"_s)).toLocal(), localMidnight(today.addDays(1)));
    }
}

TEST_F(WidgetQuickTaskWindowTest, APlatformPickedAfterACategoryIsTheOneSent)
{
    showWindow();
    reset();
    type(u"Video kurgusu"_s);
    pickAssignment(u"widget-quick-task-assignment-category-4"_s);
    // The second pick replaces the first: the saved row has platform 9 and a null category. No day
    // was chosen, so the date is null too.
    pickAssignment(u"widget-quick-task-assignment-platform-9"_s, u"widget_quick_task_assignment_sheet"_s);
    EXPECT_EQ(find<QPushButton>(u"widget-quick-task-assignment"_s)->accessibleName(), u"Kategori veya platform: YouTube"_s);
    click(u"widget-quick-task-submit"_s);
    ASSERT_TRUE(testing::processEventsUntil([&] { return finished(); }));
    const SqlRow task = newestTask();
    EXPECT_EQ(task.integer(u"platform_id"_s), 9);
    EXPECT_TRUE(task.value(u"category_id"_s).isNull());
    EXPECT_TRUE(task.value(u"planned_date"_s).isNull());
}

TEST_F(WidgetQuickTaskWindowTest, AFailedDatabaseLeavesOnlyCancelAndAnUntakenFinishClosesTheWindow)
{
    // Set before showWindow(), because that is when the database is opened.
    failOpening = true;
    widget.answer = MethodResult::notImplemented(u"no finish here"_s);
    showWindow();
    reset();
    EXPECT_EQ(find<QLabel>(u"widget-quick-task-database-error"_s)->text(), u"Orvel verileri açılamadı. Görev eklenmedi."_s);
    QPushButton *assignment = find<QPushButton>(u"widget-quick-task-assignment"_s);
    QPushButton *submit = find<QPushButton>(u"widget-quick-task-submit"_s);
    EXPECT_EQ(assignment->text(), u"Atamalar kullanılamıyor"_s);
    EXPECT_FALSE(assignment->isEnabled());
    EXPECT_EQ(submit->text(), u"Kullanılamıyor"_s);
    EXPECT_FALSE(submit->isEnabled());

    // A tap beside the card cancels.
    QTest::mouseClick(host.page(), Qt::LeftButton, {}, QPoint(4, host.page()->height() - 4));
    // The finish is sent but answered with notImplemented, so the host falls back on
    // closeActivity. created is false, as cancelling saves no task.
    ASSERT_TRUE(testing::processEventsUntil([&] { return closedByItself == 1; }));
    EXPECT_EQ(widget.sent.last(), uR"(finish({"created":false,"sessionId":"s-1"}))"_s);
}

// Categories as the window lists them, by id at their depth.
QStringList flattened(const std::vector<Category> &categories)
{
    QStringList rows;
    for (const WidgetCategoryRow &row : flattenWidgetCategories(categories))
        rows << QString(row.depth * 2, u' ') + QString::number(*row.category.id());
    return rows;
}

TEST(WidgetCategoryRows, ATreeWalkedInOrderWithParentCyclesLastAndNothingLost)
{
    const auto category = [](qint64 id, std::optional<qint64> parent, double sortOrder, const char *name,
                             bool deleted = false) {
        return Category({.id = id, .name = QString::fromUtf8(name), .parentId = parent, .sortOrder = sortOrder,
                         .isDeleted = deleted});
    };
    // 4 and 6 are each other's parent, and 7 is its own. 8 names a parent that is not listed and
    // 10 a deleted one; both become roots. The deleted 9, the id 0 and the second entry with id 1
    // get no row.
    const std::vector<Category> categories = {
        category(1, std::nullopt, 1, "Ev"),      category(2, 1, 0, "b"),          category(3, 1, 0, " A"),
        category(4, 6, 0, "Döngü 1"),            category(6, 4, 0, "Döngü 2"),    category(7, 7, -1, "Kendi"),
        category(8, 99, 0, "Yetim"),             category(9, std::nullopt, 0, "Silinmiş", true),
        category(10, 9, 2, "Silinmişin altı"),   category(1, std::nullopt, 0, "Aynı kimlik"),
        category(0, std::nullopt, 0, "Kimliksiz"),
    };
    // Roots follow their sort order: 8 at 0, 1 at 1, 10 at 2. Under 1 both children have 0, so the
    // name puts 3 before 2. Cycles come after the roots, which is why 7 follows 10 despite its -1,
    // and the cycle of 4 and 6 is entered at 4, with 6 one level below.
    EXPECT_EQ(flattened(categories),
              (QStringList{u"8"_s, u"1"_s, u"  3"_s, u"  2"_s, u"10"_s, u"7"_s, u"4"_s, u"  6"_s}));
}

} // namespace
} // namespace orvel
