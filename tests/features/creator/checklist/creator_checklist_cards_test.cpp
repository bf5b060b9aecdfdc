/*
 * Checks how to-do rows become cards and how the card widget lays them out. The first test needs
 * no widget: it projects task lists into groups of a root and its flattened descendants and
 * compares them as short strings. The others feed tasks, the running timer's task and the recorded
 * seconds into the widget through setInputs, then look up its children by object names that end in
 * the task id. Menu choices come back through the callbacks given at construction.
 */
#include "features/creator/checklist/creator_checklist_cards.h"

#include "providers/provider_test_support.h"
#include "ui/theme/orvel_theme.h"
#include "ui/theme/scoped_application_theme.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Builds a task of idea 1 in memory. It sets no priority, so the cards show the default, which the
// metadata test reads as 3.
CreatorIdeaTask task(std::optional<qint64> id, const QString &title, std::optional<qint64> parent, double sortOrder,
                     CreatorIdeaBlockType type = CreatorIdeaBlockType::todo)
{
    return CreatorIdeaTask({.id = id, .ideaId = 1, .parentId = parent, .title = title, .sortOrder = sortOrder, .blockType = type});
}

// "root: entry/depth, …" per card.
QStringList outline(const std::vector<CreatorChecklistGroup> &groups)
{
    // The entries of a card are a flat list in which depth alone carries the nesting. A card
    // without entries ends in a colon and a blank, as in "Madde: ".
    QStringList cards;
    for (const CreatorChecklistGroup &group : groups) {
        QStringList entries;
        for (const CreatorChecklistGroup::Entry &entry : group.entries)
            entries << entry.task.title() + u'/' + QString::number(entry.depth);
        cards << group.root.title() + u": "_s + entries.join(u", "_s);
    }
    return cards;
}

constexpr auto paragraph = CreatorIdeaBlockType::paragraph;

TEST(CreatorChecklistCardGroups, ProjectTheTodoTreeIntoCards)
{
    struct Case {
        const char *name;
        std::vector<CreatorIdeaTask> tasks;
        QStringList cards;
    };
    // Cards and siblings go by sort order, not input order: "Ana" (1) comes before "Yetim" (2)
    // though it is given second. A child still follows its own parent, so "Torun" with order 1
    // stands after "Çocuk" with order 2. In the cycle A (1) beats B (2) as root, and "Düz"
    // precedes both despite its order 5.
    const Case cases[] = {
        {"only paragraphs", {task(1, u"Not"_s, std::nullopt, 1, paragraph)}, {}},
        // A paragraph between a root and a to-do adds no depth.
        {"paragraph in between",
         {task(1, u"Kök"_s, std::nullopt, 1), task(2, u"Not"_s, 1, 1, paragraph), task(3, u"Alt"_s, 2, 1)},
         {u"Kök: Alt/1"_s}},
        // A to-do under a top-level paragraph makes its own card.
        {"under a top paragraph", {task(1, u"Not"_s, std::nullopt, 1, paragraph), task(2, u"Madde"_s, 1, 1)}, {u"Madde: "_s}},
        {"missing parent", {task(5, u"Yetim"_s, 99, 2), task(6, u"Ana"_s, std::nullopt, 1)}, {u"Ana: "_s, u"Yetim: "_s}},
        // Parents pointing at each other follow every other card, the first in block order as root.
        {"cycle",
         {task(1, u"B"_s, 2, 2), task(2, u"A"_s, 1, 1), task(3, u"Düz"_s, std::nullopt, 5)},
         {u"Düz: "_s, u"A: B/1"_s}},
        // Rows without ids on the same sort order keep their input order.
        {"equal order", {task(std::nullopt, u"İlk"_s, std::nullopt, 1), task(std::nullopt, u"Son"_s, std::nullopt, 1)},
         {u"İlk: "_s, u"Son: "_s}},
        {"grandchildren",
         {task(1, u"Kök"_s, std::nullopt, 1), task(2, u"Çocuk"_s, 1, 2), task(3, u"Torun"_s, 2, 1), task(4, u"İlk çocuk"_s, 1, 1)},
         {u"Kök: İlk çocuk/1, Çocuk/1, Torun/2"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(outline(projectCreatorChecklistGroups(c.tasks)), c.cards);
    }
}

// Lanes and density follow the width: one lane below 900 px, dense rows from 600 px.
TEST(CreatorChecklistCards, LanesAndDensityFollowTheWidth)
{
    testing::ScopedApplicationTheme theme{OrvelTheme::light()};
    // Records each menu choice with the id of its task; a task without an id would be recorded as
    // 0.
    std::vector<std::pair<qint64, CreatorChecklistCardAction>> chosen;
    CreatorChecklistCards cards({.toggleCompleted = [](const CreatorIdeaTask &) {},
                                 .toggleTimer = [](const CreatorIdeaTask &) {},
                                 .action = [&chosen](const CreatorIdeaTask &item, CreatorChecklistCardAction action) {
                                     chosen.emplace_back(item.id().value_or(0), action);
                                 }});
    // Task 3 is the one whose timer runs, and it has 125 recorded seconds, which the card shows as
    // 2 min 5 s. It is a child of task 1, so there are two cards, enough to fill two lanes.
    cards.setInputs({task(1, u"Bir"_s, std::nullopt, 1), task(2, u"İki"_s, std::nullopt, 2), task(3, u"Üç"_s, 1, 1)}, 3,
                    {{3, 125}});
    struct Case {
        int width;
        int lanes;
        bool dense;
        int control;
    };
    // Each pair of widths sits on both sides of a limit: 599 and 600 for density, 899 and 900 for
    // lanes. The same widget is resized throughout, so a switch of layout is tested as well as the
    // final state.
    for (const Case c : {Case{599, 1, false, 44}, Case{600, 1, true, 32}, Case{899, 1, true, 32}, Case{900, 2, true, 32}}) {
        SCOPED_TRACE(c.width);
        cards.resize(c.width, 600);
        cards.show();
        testing::settle();
        // Widgets dropped with deleteLater remain children until this event is handled, so without
        // it findChild could return a checkbox from the previous width.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(cards.laneCount(), c.lanes);
        EXPECT_EQ(cards.isDense(), c.dense);
        EXPECT_EQ(cards.findChild<QCheckBox *>(u"creator-card-check-1"_s)->width(), c.control);
    }
    auto *running = cards.findChild<QWidget *>(u"creator-card-metadata-3"_s);
    ASSERT_TRUE(running);
    EXPECT_EQ(running->findChildren<QLabel *>().size(), 2);
    QStringList texts;
    for (QLabel *label : running->findChildren<QLabel *>())
        texts << label->text();
    EXPECT_EQ(texts, (QStringList{u"Kayıtlı toplam 2 dk 5 sn"_s, u"Öncelik 3 · Kronometre çalışıyor"_s}));

    auto *menu = cards.findChild<QToolButton *>(u"creator-card-actions-2"_s);
    ASSERT_TRUE(menu);
    QStringList entries;
    for (QAction *action : menu->menu()->actions())
        entries << action->text();
    EXPECT_EQ(entries, (QStringList{u"Düzenle"_s, u"Alt görev ekle"_s, u"Yukarı taşı"_s, u"Aşağı taşı"_s, u"Sil"_s}));
    // Index 1 is "Alt görev ekle" in the list just compared, so moving a menu entry means changing
    // this index too.
    menu->menu()->actions().at(1)->trigger();
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen.front(), std::pair(qint64(2), CreatorChecklistCardAction::addSubtask));
}

TEST(CreatorChecklistCards, AnEmptyDocumentShowsTheHint)
{
    testing::ScopedApplicationTheme theme{OrvelTheme::light()};
    CreatorChecklistCards cards({});
    // A lone paragraph gives no card, so the hint has to appear although the document holds a row.
    cards.setInputs({task(1, u"Paragraf"_s, std::nullopt, 1, paragraph)}, std::nullopt, {});
    EXPECT_TRUE(cards.findChild<QWidget *>(u"creator-checklist-empty"_s));
}

} // namespace
} // namespace orvel
