/*
 * Tests the choice of a timer target on two levels: first the rules that filter, count and group
 * plain lists, then the picker dialog that shows them. Both use the same ten sample targets, whose
 * ids run from 1 to 10. The dialog tests open a picker in a window, move between its overview and
 * a group, search and click rows. The picker answers through a callback that fills `result`, and
 * the tests wait for that before they look at the choice.
 */
#include "features/timer/timer_target_picker.h"
#include "features/timer/timer_target_rules.h"
#include "features/timer/timer_target_row_delegate.h"
#include "providers/provider_test_support.h"
#include "ui/theme/orvel_theme.h"
#include "ui/theme/scoped_application_theme.h"
#include "ui/widgets/page_window.h"
#include "ui/widgets/widget_screenshot.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <ostream>

using namespace Qt::StringLiterals;

// Lists of texts as readable text in failure messages.
inline void PrintTo(const QStringList &texts, std::ostream *out) { *out << texts.join(u" | "_s).toStdString(); }

namespace orvel {
namespace {

TimerRecordTarget target(TimerRecordType type, qint64 id, const QString &title, const QString &context = {},
                         std::optional<qint64> ideaId = std::nullopt)
{
    // `ideaId` ties a to-do to its idea; the context label is only text and need not match an
    // idea's title.
    return TimerRecordTarget{.type = type, .id = id, .title = title, .contextLabel = context, .ideaId = ideaId};
}

// Two tasks, a routine, a category, three ideas (one without to-dos), two to-dos and a platform.
std::vector<TimerRecordTarget> sampleTargets()
{
    // The ids follow the positions, so index n holds id n + 1: targets[2] is the routine 3,
    // targets[4] the idea 5 and targets[8] the to-do 9. Expected ids and indexes in the tests
    // below depend on this order.
    return {
        target(TimerRecordType::task, 1, u"Rapor yaz"_s, u"İş"_s),
        target(TimerRecordType::task, 2, u"IŞIK tamiri"_s, u"Atanmamış"_s),
        target(TimerRecordType::routine, 3, u"Koşu"_s),
        target(TimerRecordType::category, 4, u"İş"_s),
        target(TimerRecordType::creatorIdea, 5, u"Video: Kamera"_s, u"YouTube"_s),
        target(TimerRecordType::creatorIdea, 6, u"Yazı: Kahve"_s, u"Blog"_s),
        target(TimerRecordType::creatorIdea, 7, u"Boş fikir"_s),
        target(TimerRecordType::creatorTask, 8, u"Çekim"_s, u"Video: Kamera"_s, 5),
        target(TimerRecordType::creatorTask, 9, u"Kurgu"_s, u"Video: Kamera"_s, 5),
        target(TimerRecordType::creatorPlatform, 10, u"YouTube"_s),
    };
}

TEST(TimerTargetRules, SearchFoldsCaseTheLocaleIndependentWay)
{
    struct Case {
        const char *query;
        std::vector<qint64> ids;
    };
    const std::vector<TimerRecordTarget> targets = sampleTargets();
    for (const Case &c : {Case{"", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}, Case{"  ışık ", {}}, Case{"işik", {2}},
                          Case{"IŞIK", {2}},
                          // İ lower-cases to i and a combining dot, so "iş" finds IŞIK but not İş.
                          Case{"iş", {2}}, Case{"İş", {1, 4}}, Case{"kamera", {5, 8, 9}}, Case{"youtube", {5, 10}}}) {
        SCOPED_TRACE(c.query);
        std::vector<qint64> ids;
        for (const TimerRecordTarget &passed : filterTimerTargets(targets, QString::fromUtf8(c.query)))
            ids.push_back(passed.id);
        EXPECT_EQ(ids, c.ids);
    }
}

TEST(TimerTargetRules, IdeasCountTowardTheCreatorGroupAndGatherTheirToDos)
{
    // Three ideas and two to-dos: the creator group counts 5.
    const std::vector<TimerRecordTarget> all = sampleTargets();
    std::vector<std::pair<TimerRecordType, int>> counts;
    // The expected list also fixes the order of the groups. Ideas have no entry of their own, and
    // with no targets there are no entries at all rather than zeros.
    for (const TimerTargetGroupCount &count : timerTargetGroupCounts(all))
        counts.emplace_back(count.group, count.count);
    EXPECT_EQ(counts, (std::vector<std::pair<TimerRecordType, int>>{{TimerRecordType::task, 2},
                                                                    {TimerRecordType::routine, 1},
                                                                    {TimerRecordType::category, 1},
                                                                    {TimerRecordType::creatorTask, 5},
                                                                    {TimerRecordType::creatorPlatform, 1}}));
    EXPECT_TRUE(timerTargetGroupCounts({}).empty());

    // A to-do whose idea is not offered is titled by its context label, one without either by
    // "Bağlı içerik yok"; the groups go by title.
    std::vector<TimerRecordTarget> withOrphans = all;
    // The first orphan names idea 99, which is not among the targets; the second has neither an
    // idea nor a label.
    withOrphans.push_back(target(TimerRecordType::creatorTask, 11, u"Kapak"_s, u"Arşiv fikri"_s, 99));
    withOrphans.push_back(target(TimerRecordType::creatorTask, 12, u"Taslak"_s));
    const auto listed = timerTargetsOfGroup(withOrphans, TimerRecordType::creatorTask);
    QStringList groups;
    // The full list is passed beside the listed one so that ideas can be looked up in it. Each
    // group is written as title, key, to-dos and a mark when its idea was found, which lets one
    // comparison cover everything.
    for (const CreatorContentGroup &group : creatorContentGroups(withOrphans, listed)) {
        QStringList tasks;
        for (const TimerRecordTarget &task : group.tasks)
            tasks << task.title;
        groups << u"%1 [%2] %3%4"_s.arg(group.title, group.key, tasks.join(u','), group.idea ? u" +idea"_s : u""_s);
    }
    // The orphan of idea 99 keeps that id as its key, and the one without an idea gets "none".
    // Kurgu stands before Çekim because Ç has a higher code than K; the Turkish alphabet would put
    // them the other way round.
    EXPECT_EQ(groups, (QStringList{u"Arşiv fikri [99] Kapak"_s, u"Bağlı içerik yok [none] Taslak"_s,
                                   u"Boş fikir [7]  +idea"_s, u"Video: Kamera [5] Kurgu,Çekim +idea"_s,
                                   u"Yazı: Kahve [6]  +idea"_s}));
}

// The picker over a window of its own.
class TimerTargetPickerTest : public ::testing::Test {
protected:
    testing::ScopedApplicationTheme theme{OrvelTheme::light()};
    std::unique_ptr<QWidget> window;
    // The outer optional is empty until the picker has answered. The inner one is empty when it
    // ended without a choice, so a cancel can be told from no answer yet.
    std::optional<std::optional<TimerRecordTarget>> result;

    TimerTargetPickerDialog *open(std::vector<TimerRecordTarget> targets, std::optional<TimerRecordTarget> selected = {},
                                  QSize size = QSize(1200, 800))
    {
        // The new window is built before the assignment destroys the old one. `result` is not
        // cleared here, so an answer from an earlier picker in the same test would still be in it.
        window = testing::showInWindow(new QWidget, size);
        showTimerTargetPicker(window.get(), targets, selected,
                              [this](std::optional<TimerRecordTarget> chosen) { result = chosen; });
        testing::settle();
        return window->findChild<TimerTargetPickerDialog *>(u"timer-target-picker"_s);
    }
    template <class W = QWidget>
    W *find(const QString &key) const
    {
        // Visibility is judged against each widget's own window, so one inside a separate dialog
        // counts too. Null therefore means either missing or hidden, which tests use to show that
        // a button or group is not offered.
        for (W *widget : window->findChildren<W *>(key))
            if (widget->isVisibleTo(widget->window()))
                return widget;
        return nullptr;
    }
    // A missing label reads as an empty text, so comparing with a text that is not empty also
    // proves that the label is shown.
    QString text(const QString &key) const { return find<QLabel>(key) ? find<QLabel>(key)->text() : QString(); }
    QTreeWidget *list() const { return find<QTreeWidget>(u"timer-target-list"_s); }
    QTreeWidgetItem *row(const QString &key) const
    {
        // The iterator also visits children, including those of collapsed groups, so a row found
        // here need not be visible. The list must be on screen: a group has to be open first.
        for (QTreeWidgetItemIterator it(list()); *it; ++it)
            if ((*it)->data(0, TimerTargetPickerDialog::KeyRole).toString() == key)
                return *it;
        return nullptr;
    }
    void openGroup(const QString &name)
    {
        // Works only from the overview, and only while the group has a button there; a search that
        // empties the group removes it.
        find<QPushButton>(u"timer-target-group-"_s + name)->click();
        testing::settle();
    }
    void search(const QString &query)
    {
        find<QLineEdit>(u"timer-target-search"_s)->setText(query);
        testing::settle();
    }
};

TEST_F(TimerTargetPickerTest, TheOverviewCountsTheGroupsAndMarksTheSelectedOne)
{
    TimerTargetPickerDialog *picker = open(sampleTargets(), target(TimerRecordType::creatorTask, 9, u"Kurgu"_s, {}, 5));
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(text(u"timer-target-title"_s), u"Bağlı öğeyi seç"_s);
    EXPECT_EQ(find<QLineEdit>(u"timer-target-search"_s)->placeholderText(),
              u"Görev, rutin, kategori, içerik veya platform ara"_s);
    EXPECT_EQ(find(u"timer-target-back"_s), nullptr);
    EXPECT_EQ(text(u"timer-target-group-creatorTask-count"_s), u"5"_s);
    EXPECT_EQ(text(u"timer-target-group-task-count"_s), u"2"_s);
    EXPECT_EQ(text(u"timer-target-group-creatorTask-selected"_s), u"Seçili kayıt bu grupta"_s);
    EXPECT_EQ(find(u"timer-target-group-task-selected"_s), nullptr);
    // The search narrows the counts and drops the groups it empties.
    search(u"kamera"_s);
    // "kamera" leaves the idea 5 and the to-dos 8 and 9 of the creator group, hence 3, and no
    // task.
    EXPECT_EQ(text(u"timer-target-group-creatorTask-count"_s), u"3"_s);
    EXPECT_EQ(find(u"timer-target-group-task"_s), nullptr);
    EXPECT_TRUE(testing::saveScreenshotWith(*window, *picker, u"timer_target_picker_overview"_s));
    search(u"yok böyle"_s);
    EXPECT_EQ(text(u"timer-target-empty"_s), u"Eşleşen öğe bulunamadı."_s);
}

TEST_F(TimerTargetPickerTest, AnEmptyListFindsNothing)
{
    ASSERT_NE(open({}), nullptr);
    // With no targets at all the picker still opens and shows the same text as a search without a
    // match.
    EXPECT_EQ(text(u"timer-target-empty"_s), u"Eşleşen öğe bulunamadı."_s);
}

TEST_F(TimerTargetPickerTest, AGroupListsItsTargetsKeepsTheSearchAndEndsWithTheTappedRow)
{
    const auto targets = sampleTargets();
    ASSERT_NE(open(targets, targets[0]), nullptr);
    openGroup(u"task"_s);
    EXPECT_EQ(text(u"timer-target-title"_s), u"Görev"_s);
    EXPECT_EQ(find<QLineEdit>(u"timer-target-search"_s)->placeholderText(), u"Görev ara"_s);
    ASSERT_NE(list(), nullptr);
    ASSERT_EQ(list()->topLevelItemCount(), 2);
    // By title, with the context label below; the selected row is marked.
    EXPECT_EQ(list()->topLevelItem(0)->text(0), u"IŞIK tamiri"_s);
    EXPECT_EQ(list()->topLevelItem(0)->data(0, TimerTargetRowDelegate::SubtitleRole).toString(), u"Atanmamış"_s);
    EXPECT_TRUE(row(u"timer-target-task:1"_s)->data(0, TimerTargetRowDelegate::SelectedRole).toBool());
    EXPECT_FALSE(row(u"timer-target-task:2"_s)->data(0, TimerTargetRowDelegate::SelectedRole).toBool());

    // Back to the overview and into the routines: the search stays and empties the group.
    search(u"rapor"_s);
    // "rapor" matches only the first task, so back in the overview the routine group has no
    // button. The search has to be cleared below before that group can be opened.
    find<QToolButton>(u"timer-target-back"_s)->click();
    testing::settle();
    EXPECT_EQ(find<QLineEdit>(u"timer-target-search"_s)->text(), u"rapor"_s);
    EXPECT_EQ(find(u"timer-target-group-routine"_s), nullptr);
    search({});
    openGroup(u"routine"_s);
    search(u"rapor"_s);
    EXPECT_EQ(text(u"timer-target-empty"_s), u"Rutin bulunamadı."_s);
    search({});

    // The search was cleared just above so that the row exists again; its rectangle is in viewport
    // coordinates, where the click is sent.
    const QRect koşu = list()->visualItemRect(row(u"timer-target-routine:3"_s));
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, koşu.center());
    ASSERT_TRUE(testing::waitUntil([&] { return result.has_value(); }));
    ASSERT_TRUE(result->has_value());
    // The first star opens the answer and the second the choice in it; the whole target comes
    // back, not just its id.
    EXPECT_EQ(**result, targets[2]);
}

TEST_F(TimerTargetPickerTest, TheCreatorGroupShowsIdeasWithTheirToDos)
{
    const auto targets = sampleTargets();
    ASSERT_NE(open(targets, targets[8]), nullptr);
    openGroup(u"creatorTask"_s);
    EXPECT_EQ(text(u"timer-target-title"_s), u"Orvel Creator"_s);
    EXPECT_TRUE(find<QLineEdit>(u"timer-target-search"_s)->placeholderText().isEmpty());
    QStringList shown;
    // Writes each top-level row with its subtitle, its open state and its children as one text, so
    // a single comparison fixes the order and the nesting.
    for (int index = 0; index < list()->topLevelItemCount(); ++index) {
        const QTreeWidgetItem *group = list()->topLevelItem(index);
        QStringList children;
        for (int child = 0; child < group->childCount(); ++child)
            children << group->child(child)->text(0);
        shown << u"%1 (%2)%3: %4"_s.arg(group->text(0), group->data(0, TimerTargetRowDelegate::SubtitleRole).toString(),
                                        group->isExpanded() ? u" open"_s : u""_s, children.join(u", "_s));
    }
    // The selected to-do's idea starts open; an idea without to-dos offers only itself.
    EXPECT_EQ(shown, (QStringList{u"Boş fikir (0 madde): İçeriğin kendisine süre ekle"_s,
                                  u"Video: Kamera (2 madde) open: İçeriğin kendisine süre ekle, Kurgu, Çekim"_s,
                                  u"Yazı: Kahve (0 madde): İçeriğin kendisine süre ekle"_s}));
    EXPECT_NE(row(u"timer-creator-content-5"_s), nullptr);
    EXPECT_TRUE(row(u"timer-target-creator_task:9"_s)->data(0, TimerTargetRowDelegate::SelectedRole).toBool());

    // A search opens every group; the idea row stays even when the idea's title does not match.
    search(u"kurgu"_s);
    // Only the to-do 9 matches "kurgu", so one group is left with two children: the idea's own row
    // and Kurgu.
    ASSERT_EQ(list()->topLevelItemCount(), 1);
    EXPECT_TRUE(list()->topLevelItem(0)->isExpanded());
    EXPECT_EQ(list()->topLevelItem(0)->childCount(), 2);
    // Closed by hand, then searched again with a shorter text that finds the same group: the
    // second search must not open it anew.
    list()->topLevelItem(0)->setExpanded(false);
    search(u"kurg"_s);
    EXPECT_FALSE(list()->topLevelItem(0)->isExpanded()) << "the user's choice stays";

    // The group must be open again before the click, since a row inside a collapsed group has no
    // rectangle to aim at.
    list()->topLevelItem(0)->setExpanded(true);
    testing::settle();
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {},
                      list()->visualItemRect(row(u"timer-target-creator_idea:5"_s)).center());
    ASSERT_TRUE(testing::waitUntil([&] { return result.has_value(); }));
    ASSERT_TRUE(result->has_value());
    // Choosing the idea's own row gives the idea itself, not one of its to-dos.
    EXPECT_EQ(**result, targets[4]);
}

TEST_F(TimerTargetPickerTest, CancelEndsWithNothing)
{
    ASSERT_NE(open(sampleTargets()), nullptr);
    find<QPushButton>(u"timer-target-cancel"_s)->click();
    // Waits for the answer itself; that it holds no target is checked only afterwards.
    ASSERT_TRUE(testing::waitUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(result->has_value());
}

// The content is 700 × 500 from a window of 760 × 720 on; below that it takes the window's
// width and 0.68 of its height.
TEST_F(TimerTargetPickerTest, TheContentSizeFollowsTheWindow)
{
    struct Case {
        QSize window;
        QSize content;
    };
    // At 759 × 719 the width is the window's own, and 0.68 of 719 is 488.92, cut to 488. One more
    // on each side gives the fixed 700 × 500, which the much larger window does not exceed.
    for (const Case &c : {Case{{759, 719}, {759, 488}}, Case{{760, 720}, {700, 500}}, Case{{1400, 900}, {700, 500}}}) {
        SCOPED_TRACE(c.window.width());
        ASSERT_NE(open(sampleTargets(), {}, c.window), nullptr);
        EXPECT_EQ(find(u"timer-target-content"_s)->size(), c.content);
        // Removes the window with its open picker before the next size; otherwise open() would
        // show the new window while the old one still stands.
        window.reset();
        testing::settle();
    }
}

} // namespace
} // namespace orvel
