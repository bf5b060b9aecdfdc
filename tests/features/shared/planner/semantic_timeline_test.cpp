/*
 * Checks a timeline widget that lays out timed items as cards, with a connector between each two
 * neighbours, either in a column or in a strip that scrolls sideways. The probe gives the timeline
 * three callbacks: one builds a card, one builds a connector and records the gap it was given, one
 * records taps. The tests then compare these records with the widgets found by object name.
 * Selection goes the other way: a tap is only reported, and the card changes once setSelectedId is
 * called. Long strips are built piece by piece, so events have to be processed after scrolling
 * before the new widgets are looked at.
 */
#include "features/shared/widgets/dashboard_card.h"
#include "features/shared/planner/semantic_timeline.h"
#include "features/shared/shared_components_fixture.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using Timeline = SemanticTimeline<QString>;
using Item = Timeline::Item;

// All times lie on one fixed day, so the gap between two items is simply the difference of their
// clock times.
QDateTime at(int hour, int minute) { return QDateTime(QDate(2025, 3, 10), QTime(hour, minute)); }

// Three chains of the morning: 09:00–09:50, 10:00–10:45, then one that starts 15 min early.
std::vector<Item> morning()
{
    return {{u"c1"_s, at(9, 0), at(9, 50), u"Derin çalışma"_s},
            {u"c2"_s, at(10, 0), at(10, 45), u"E-posta ve planlama"_s},
            {u"c3"_s, at(10, 30), at(11, 30), u"Rutin: okuma"_s}};
}

// Builds the card of one item for the timeline. The selected state is part of the object name, as
// in card-c2 and card-c2-selected, so a test can tell from the name alone that a card was built
// again.
QWidget *card(const Item &item, bool selected)
{
    auto *card = new DashboardCard;
    card->setObjectName(u"card-"_s + item.id + (selected ? u"-selected"_s : QString()));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(12, 8, 12, 8);
    auto *title = new QLabel(item.value);
    QFont bold = title->font();
    bold.setBold(selected);
    title->setFont(bold);
    column->addWidget(title);
    column->addWidget(new QLabel(item.start.toString(u"HH:mm"_s) + u" – "_s + item.end.toString(u"HH:mm"_s)));
    return card;
}

// One call of the connector callback, as the timeline made it. The gap is negative when the next
// item starts before the previous one ends.
struct Connection {
    QString previous;
    QString next;
    qint64 gapMinutes;
    SemanticTimelineAxis axis;
};

// A timeline on a page, together with everything its callbacks were told. The callbacks hold the
// probe's address, so a probe has to stay where it was constructed.
struct TimelineProbe {
    testing::ComponentPage page;
    Timeline *timeline;
    std::vector<Connection> connections;
    std::vector<QString> tapped;

    TimelineProbe(SemanticTimelineAxis axis, int width)
        : page(OrvelTheme::dark(), width),
          timeline(new Timeline(
              {.axis = axis, .itemExtent = 200, .horizontalHeight = 100}, card,
              [this](const Item &previous, const Item &next, SemanticTimelineView::Gap gap, SemanticTimelineAxis on) {
                  // The gap runs from the end of one item to the start of the next: 09:50 to 10:00
                  // gives 10, and 10:45 to 10:30 gives -15.
                  const qint64 minutes = std::chrono::duration_cast<std::chrono::minutes>(gap).count();
                  connections.push_back({previous.id, next.id, minutes, on});
                  // The sign picks the wording and is then dropped, so -15 reads as an overlap of
                  // 15. A gap of 0 counts as a pause.
                  auto *connector = new QLabel(minutes < 0 ? u"%1 dk çakışma"_s.arg(-minutes) : u"%1 dk ara"_s.arg(minutes));
                  connector->setObjectName(u"connector-"_s + previous.id + u"-"_s + next.id);
                  connector->setAlignment(Qt::AlignCenter);
                  connector->setContentsMargins(8, 6, 8, 6);
                  return connector;
              },
              [this](const Item &item) { tapped.push_back(item.id); }))
    {
        // The items are set here and not in the initializer list because the callbacks fill
        // connections and tapped, which are declared after the timeline and do not exist until the
        // body runs.
        timeline->setItems(morning());
        page.add(timeline);
        page.show();
    }
    // Null when no such widget exists, which the tests use to check that something was not built.
    QWidget *find(const QString &name) const { return timeline->findChild<QWidget *>(name); }
};

TEST(SemanticTimeline, ConnectsNeighboursWithTheGapBetweenThemInAVerticalColumn)
{
    TimelineProbe probe(SemanticTimelineAxis::vertical, 420);
    const std::vector<std::tuple<QString, QString, qint64>> expected = {{u"c1"_s, u"c2"_s, 10}, {u"c2"_s, u"c3"_s, -15}};
    // Fatal, because the loop indexes the recorded connections by the expected ones.
    ASSERT_EQ(probe.connections.size(), expected.size());
    for (std::size_t index = 0; index < expected.size(); ++index) {
        const Connection &c = probe.connections[index];
        EXPECT_EQ(std::tuple(c.previous, c.next, c.gapMinutes), expected[index]);
        EXPECT_EQ(c.axis, SemanticTimelineAxis::vertical);
    }
    QWidget *column = probe.find(u"semantic-timeline-vertical"_s);
    ASSERT_TRUE(column);
    EXPECT_FALSE(probe.find(u"semantic-timeline-horizontal"_s));
    EXPECT_EQ(column->width(), 388) << "stretched to the width";
    // Reading down: c1, its connector to c2, c2, the connector to c3, c3.
    const QStringList order = {u"card-c1"_s, u"connector-c1-c2"_s, u"card-c2"_s, u"connector-c2-c3"_s, u"card-c3"_s};
    // Starts below zero so that a first card at the very top, at 0, still counts as further down.
    int y = -1;
    for (const QString &name : order) {
        QWidget *widget = probe.find(name);
        ASSERT_TRUE(widget) << name.toStdString();
        // A widget's own y counts from its direct parent. Mapping to the column makes cards and
        // connectors comparable however deep they are nested.
        const int top = widget->mapTo(column, QPoint(0, 0)).y();
        EXPECT_GT(top, y) << name.toStdString();
        y = top;
    }
    probe.page.screenshot(u"semantic-timeline-vertical"_s);
}

TEST(SemanticTimeline, HorizontalListScrollsSidewaysWithItemsOfTheirExtent)
{
    TimelineProbe probe(SemanticTimelineAxis::horizontal, 420);
    EXPECT_FALSE(probe.find(u"semantic-timeline-vertical"_s));
    QScrollArea *list = probe.timeline->horizontalList();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->objectName(), u"semantic-timeline-horizontal"_s);
    EXPECT_EQ(list->height(), 100);
    for (QAbstractButton *button : probe.timeline->itemButtons())
        EXPECT_EQ(button->width(), 200);
    EXPECT_EQ(probe.connections.size(), 2u);
    EXPECT_EQ(probe.connections[1].gapMinutes, -15);
    EXPECT_EQ(probe.connections[1].axis, SemanticTimelineAxis::horizontal);
    // Selected only so that the picture shows a selected card beside the others.
    probe.timeline->setSelectedId(u"c1"_s);
    probe.page.screenshot(u"semantic-timeline-horizontal"_s);
    QScrollBar *bar = list->horizontalScrollBar();
    EXPECT_GT(bar->maximum(), 0) << "three items of 200 do not fit into 388";
    bar->setValue(bar->maximum());
    QApplication::processEvents();
    // The left edge of the last item plus its width of 200 is its right edge, which may touch the
    // viewport's edge but not pass it.
    EXPECT_LT(probe.timeline->itemButtons().back()->mapTo(list->viewport(), QPoint(0, 0)).x() + 200,
              list->viewport()->width() + 1)
        << "scrolled to the end, the last item is in view";
}

// A long strip makes only the items and connectors near its view, yet is as long as all of
// them; scrolling makes those it comes near, where a strip made whole would have them.
TEST(SemanticTimeline, ALongHorizontalStripMakesOnlyWhatComesNearItsView)
{
    TimelineProbe probe(SemanticTimelineAxis::horizontal, 420);
    std::vector<Item> day;
    // Forty blocks of 10 minutes, one every 20 minutes, from 06:00 to 19:10. Each gap is 10
    // minutes, so all connectors carry the same text and one measured width can stand for all 39.
    for (int index = 0; index < 40; ++index) {
        const QDateTime start = at(6, 0).addSecs(qint64(index) * 20 * 60);
        day.push_back({u"i"_s + QString::number(index), start, start.addSecs(10 * 60), u"Blok"_s});
    }
    // The probe's constructor has already recorded the two connections of the morning items.
    probe.connections.clear();
    probe.timeline->setItems(day);
    QApplication::processEvents();
    // A reference, so the checks after scrolling see the buttons made since. There is one slot for
    // each item, and it is null until its button is made.
    const std::vector<QAbstractButton *> &buttons = probe.timeline->itemButtons();
    ASSERT_EQ(buttons.size(), day.size());
    const auto made = [&] { return std::count_if(buttons.begin(), buttons.end(), [](auto *button) { return button; }); };
    ASSERT_TRUE(buttons[0] && probe.find(u"card-i0"_s));
    // The limits are loose on purpose: fewer than two items of 200 fit into the view, and some are
    // made ahead of it.
    EXPECT_LT(made(), 6);
    EXPECT_LT(probe.connections.size(), 6u);
    EXPECT_FALSE(buttons.back());

    QWidget *firstConnector = probe.find(u"connector-i0-i1"_s);
    ASSERT_TRUE(firstConnector);
    const int connector = firstConnector->width();
    // The distance from the left edge of one item to that of the next, so item n starts at n times
    // the pitch.
    const int pitch = 200 + connector;
    QScrollArea *list = probe.timeline->horizontalList();
    QScrollBar *bar = list->horizontalScrollBar();
    // The content is 40 items and the 39 connectors between them, and a scroll bar's maximum is
    // the content's width less the visible part. This holds although most of the widgets do not
    // exist yet.
    EXPECT_EQ(bar->maximum(), 40 * 200 + 39 * connector - list->viewport()->width()) << "as long as all its items";
    EXPECT_EQ(buttons[1]->x(), pitch);

    const int end = bar->maximum();
    // Jumps straight to the end, so the items in between never come near the view.
    bar->setValue(end);
    QApplication::processEvents();
    EXPECT_EQ(bar->value(), end) << "what is made on the way takes the room its spacer held";
    ASSERT_TRUE(buttons.back());
    EXPECT_TRUE(probe.find(u"card-i39"_s));
    EXPECT_EQ(buttons.back()->x(), 39 * pitch);
    QWidget *lastConnector = probe.find(u"connector-i38-i39"_s);
    ASSERT_TRUE(lastConnector);
    // The last connector ends exactly where the last item begins.
    EXPECT_EQ(lastConnector->x(), 39 * pitch - connector);
    EXPECT_TRUE(lastConnector->isVisible() && buttons.back()->isVisible());
    EXPECT_FALSE(buttons[20]) << "the middle of the strip is still not made";
    // The few made at the start and the few made at the end, taken together.
    EXPECT_LT(made(), 12);

    // The new extent has to reach the items already made as well as the room held for those that
    // are not; the connectors keep their width.
    probe.timeline->setItemExtent(150);
    QApplication::processEvents();
    EXPECT_EQ(bar->maximum(), 40 * 150 + 39 * connector - list->viewport()->width()) << "the spacers follow the extent";
    EXPECT_EQ(buttons.back()->width(), 150);
}

TEST(SemanticTimeline, ATapReportsTheItemAndTheSelectedIdChecksItsButton)
{
    TimelineProbe probe(SemanticTimelineAxis::vertical, 420);
    // The click goes to the card, not to the button around it, and still has to be reported as a
    // tap on the item.
    QTest::mouseClick(probe.find(u"card-c2"_s), Qt::LeftButton);
    EXPECT_EQ(probe.tapped, std::vector<QString>{u"c2"_s});
    EXPECT_FALSE(probe.timeline->itemButtons()[1]->isChecked()) << "the owner decides the selection";

    probe.timeline->setSelectedId(u"c2"_s);
    EXPECT_TRUE(probe.find(u"card-c2-selected"_s)) << "the card is built again as selected";
    // Looked up without processing events first, so the old card must be out of the timeline by
    // the time setSelectedId returns.
    EXPECT_FALSE(probe.find(u"card-c2"_s));
    EXPECT_TRUE(probe.find(u"card-c1"_s));
    for (int index = 0; index < 3; ++index) {
        SCOPED_TRACE(index);
        // Assistive tools see each item as a checkable button, and both the checked and the
        // selected flag have to follow the selected id, here index 1.
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(probe.timeline->itemButtons()[std::size_t(index)]);
        ASSERT_TRUE(accessible);
        EXPECT_EQ(accessible->role(), QAccessible::Button);
        EXPECT_TRUE(accessible->state().checkable);
        EXPECT_EQ(bool(accessible->state().checked), index == 1);
        EXPECT_EQ(bool(accessible->state().selected), index == 1);
    }
    // Pressing through the accessibility interface has to take the same path as a mouse click and
    // end in the tap callback.
    QAccessible::queryAccessibleInterface(probe.timeline->itemButtons()[0])
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(probe.tapped, (std::vector<QString>{u"c2"_s, u"c1"_s})) << "pressed by an assistive tool";

    probe.timeline->setSelectedId(u"c3"_s);
    QApplication::processEvents(); // the new cards are shown and laid out
    EXPECT_TRUE(probe.find(u"card-c2"_s));
    EXPECT_TRUE(probe.find(u"card-c3-selected"_s));
    QTest::mouseClick(probe.find(u"card-c3-selected"_s), Qt::LeftButton);
    EXPECT_EQ(probe.tapped, (std::vector<QString>{u"c2"_s, u"c1"_s, u"c3"_s}));
    // A checkable button would normally switch itself off on a second click, so the timeline has
    // to hold the state.
    EXPECT_TRUE(probe.timeline->itemButtons()[2]->isChecked()) << "a tap on the selected item keeps it selected";
    probe.timeline->setSelectedId(std::nullopt);
    EXPECT_FALSE(probe.timeline->itemButtons()[2]->isChecked());
}

TEST(SemanticTimeline, NoItemsShowNothing)
{
    for (const auto axis : {SemanticTimelineAxis::horizontal, SemanticTimelineAxis::vertical}) {
        TimelineProbe probe(axis, 420);
        // The probe has already built the three morning items, so this checks that they are taken
        // away again and not merely that an unused timeline is empty.
        probe.timeline->setItems({});
        EXPECT_TRUE(probe.timeline->itemButtons().empty());
        EXPECT_FALSE(probe.timeline->horizontalList());
        EXPECT_FALSE(probe.find(u"semantic-timeline-vertical"_s));
        // An empty timeline asks for no room in the layout around it.
        EXPECT_EQ(probe.timeline->sizeHint(), QSize(0, 0));
    }
}

} // namespace
} // namespace orvel
