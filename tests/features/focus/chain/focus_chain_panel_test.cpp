/*
 * Feeds lists of focus chains to the panel and checks the cards, connectors, details and scroll
 * strip it builds from them. Small builders make chains on one fixed day, and a probe puts the
 * panel on a page of a given width, records the targets it opens and finds its parts by object
 * name and position. A test passes chains in, lets events run so that layouts and animations catch
 * up, and then reads geometry, texts or the selection. Many tests send a changed list to the same
 * panel, because what has to stay in place between two updates matters as much as what is drawn.
 */
#include "features/focus/chain/focus_chain_panel.h"
#include "features/focus/chain/focus_chain_panel_card.h"
#include "features/focus/chain/focus_chain_connector.h"
#include "features/focus/chain/focus_chain_details.h"
#include "features/focus/chain/focus_chain_scrollbar.h"
#include "ui/widgets/widget_paint_counter.h"
#include "features/shared/shared_components_fixture.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

using namespace Qt::StringLiterals;

namespace orvel {
namespace focus_chain_panel_test {

// Instants are built in local time, so `at(9, 5)` reads as 09:05 on a card whatever time zone the
// machine uses.
Instant at(int hour, int minute, int second = 0, int millisecond = 0)
{
    return Instant::local(2026, 3, 10, hour, minute, second, millisecond);
}

// Describes a chain with a single segment. The first four fields are needed in every case; the
// rest have defaults, so a test lists values only up to the last one it cares about.
struct ChainShape {
    FocusChainTargetKind kind;
    qint64 id;
    Instant start;
    Instant end;
    const char *title = "Rapor yaz";
    const char *subtitle = "İş / Yazı";
    std::optional<qint64> tracked{}; // the span without
    // Pauses inside the chain, in seconds. The value is passed on as given and is not derived from
    // the span and the tracked time.
    qint64 gap = 0;
    std::optional<qint64> ideaId{};
};

// The one segment covers the whole chain and carries the same tracked time. Without an explicit
// value that is the full span: 09:05 to 09:50 gives 2700 seconds.
FocusChain chain(const ChainShape &shape)
{
    const qint64 tracked = shape.tracked.value_or(shape.start.secondsUntil(shape.end));
    FocusChainSegment segment({.kind = shape.kind,
                               .targetId = shape.id,
                               .title = QString::fromUtf8(shape.title),
                               .contextLabel = QString::fromUtf8(shape.subtitle),
                               .startedAt = shape.start,
                               .endedAt = shape.end,
                               .durationSeconds = tracked,
                               .parentIdeaId = shape.ideaId});
    return FocusChain(shape.start, shape.end, tracked, shape.gap, {segment});
}

FocusChain task(qint64 id, Instant start, Instant end) { return chain({FocusChainTargetKind::task, id, start, end}); }

// `count` task chains of 40 minutes, each starting 10 minutes after the previous one ended.
std::vector<FocusChain> morning(int count)
{
    std::vector<FocusChain> chains;
    for (int index = 0; index < count; ++index) {
        // The step is 50 minutes, 40 of focus and 10 of pause. Chains therefore start at 08:00,
        // 08:50, 09:40, 10:30 and so on, with ids counting from 1; tests that extend the last
        // chain rely on these times.
        const Instant start = at(8, 0).addSeconds(index * 50 * 60);
        chains.push_back(task(index + 1, start, start.addSeconds(40 * 60)));
    }
    return chains;
}

// Holds the page, the panel on it and the targets opened so far, in click order. The lookups
// search the panel anew on each call, so they also give current widgets after the panel has
// rebuilt its cards.
struct PanelProbe {
    testing::ComponentPage page;
    std::vector<FocusNavigationTarget> opened;
    FocusChainPanel *panel;

    // The callback captures `this` to reach `opened`, so a probe has to stay at the address where
    // it was constructed for as long as the panel can be clicked.
    explicit PanelProbe(int width, const OrvelTheme &theme = OrvelTheme::light())
        : page(theme, width, 0),
          panel(new FocusChainPanel([this](const FocusNavigationTarget &target) { opened.push_back(target); }))
    {
        page.add(panel);
    }

    void show(const std::vector<FocusChain> &chains)
    {
        // The chains are set before the page is shown, so the panel already has its content when
        // it is first laid out. Processing events afterwards applies pending layout and resize
        // work; geometry read earlier could be stale.
        panel->setChains(chains);
        page.show();
        QApplication::processEvents();
    }

    template <class T = QWidget>
    T *find(const QString &name) const
    {
        // Gives null both when no widget has the name and when the widget found is of another
        // type, so a check for null covers the two cases at once.
        return dynamic_cast<T *>(panel->findChild<QWidget *>(name));
    }
    // Positions count from 0, the oldest chain in the tests' lists. The result is null behind the
    // last card, which the loops below use as their end condition.
    FocusChainSummaryCard *card(int position) const
    {
        return find<FocusChainSummaryCard>(u"focus-chain-card-"_s + QString::number(position));
    }
    // A connector is numbered after the earlier of its two neighbours: number 0 stands between
    // cards 0 and 1, and the last card has none.
    FocusChainConnector *connector(int earlier) const
    {
        return find<FocusChainConnector>(u"focus-chain-connector-"_s + QString::number(earlier));
    }
    FocusChainDetails *details() const { return find<FocusChainDetails>(u"focus-chain-details"_s); }
    // Returns the figure's text, or an empty string when the figure is absent or hidden.
    // Visibility is asked relative to the panel, so the answer does not depend on whether the page
    // itself is on screen.
    QString metric(const char *name) const
    {
        QWidget *metric = panel->findChild<QWidget *>(QString::fromLatin1(name));
        if (!metric || !metric->isVisibleTo(panel))
            return {};
        return metric->findChild<QLabel *>(u"focus-chain-metric-value"_s)->text();
    }
    // Null when the cards stand one under the other, as there is no horizontal scroll area then.
    // Tests fetch the bar again after adding a chain and do not count on the old pointer.
    QScrollBar *listBar() const
    {
        auto *list = panel->findChild<QScrollArea *>(u"semantic-timeline-horizontal"_s);
        return list ? list->horizontalScrollBar() : nullptr;
    }
    // The button is the parent of the card, not the card itself. It carries position, width and
    // keyboard focus in the strip, while the card inside draws the chain.
    std::vector<QAbstractButton *> buttons() const
    {
        std::vector<QAbstractButton *> found;
        for (int position = 0; card(position); ++position)
            found.push_back(dynamic_cast<QAbstractButton *>(card(position)->parentWidget()));
        return found;
    }
    // Gives the selected position, -1 for none and -2 for more than one. With cards 0 and 2
    // selected the value goes from -1 to 0 to -2, so comparing with a position also proves that
    // the selection is unique.
    int selectedCard() const
    {
        int selected = -1;
        for (int position = 0; card(position); ++position)
            if (card(position)->isSelected())
                selected = selected == -1 ? position : -2;
        return selected;
    }
};

TEST(FocusChainPanel, WithoutChainsOnlyTheEmptyCard)
{
    PanelProbe probe(1000);
    probe.show({});
    EXPECT_EQ(probe.find<QLabel>(u"focus-chain-heading"_s)->text(), u"Odak zinciri"_s);
    EXPECT_EQ(probe.find<QLabel>(u"focus-chain-note"_s)->text(),
              u"Aynı hedefte, arası en fazla 5 dakika olan bugünkü oturumlar tek blokta."_s);
    // The count and the details exist even without chains and are merely hidden, while cards are
    // not created at all. That is why the first two are checked for visibility and the card for
    // null.
    EXPECT_FALSE(probe.find(u"focus-chain-count"_s)->isVisible());
    QWidget *empty = probe.find(u"focus-chain-empty"_s);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->isVisible());
    EXPECT_EQ(empty->findChild<QLabel *>()->text(), u"Bugün henüz bir odak zinciri oluşmadı."_s);
    EXPECT_FALSE(probe.details()->isVisible());
    EXPECT_FALSE(probe.card(0));

    // The last chain going away (a new day) empties the panel again.
    probe.panel->setChains(morning(2));
    EXPECT_FALSE(empty->isVisible());
    // Clearing the list has to undo everything the two chains brought: the empty card returns, the
    // details hide and the cards are gone.
    probe.panel->setChains({});
    EXPECT_TRUE(empty->isVisible());
    EXPECT_FALSE(probe.details()->isVisible());
    EXPECT_FALSE(probe.card(0));
}

TEST(FocusChainPanel, NeighboursShowThePauseOrTheOverlapBetweenThemOnEitherAxis)
{
    // The first chain ends at 09:50 in all cases; only the start of the second one moves around
    // that moment.
    const FocusChain first = task(1, at(9, 5), at(9, 50));
    // Labels use whole units, cut off and not rounded: 90 seconds of overlap read as 1 minute.
    // "hemen" is reserved for exactly equal instants, so a start half a second later still counts
    // as a pause and reads "0 sn ara".
    const struct {
        const char *name;
        Instant secondStart;
        const char *label;
        bool overlap;
    } cases[] = {
        {"four minutes later", at(9, 54), "4 dk ara", false},
        {"ninety seconds before the end", at(9, 48, 30), "1 dk çakışma", true},
        {"as the first ends", at(9, 50), "hemen", false},
        {"half a second later", at(9, 50, 0, 500), "0 sn ara", false},
    };
    // One width on each side of the 720 px limit, so that every case is checked both in the
    // horizontal strip and in the column.
    for (const int width : {1000, 600}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(width));
            PanelProbe probe(width);
            probe.show({first, chain({FocusChainTargetKind::routine, 4, c.secondStart, at(10, 30), "Okuma", "Kişisel"})});
            EXPECT_EQ(probe.find<QLabel>(u"focus-chain-count"_s)->text(), u"2 blok"_s);
            FocusChainConnector *connector = probe.connector(0);
            ASSERT_TRUE(connector);
            EXPECT_TRUE(connector->isVisible());
            EXPECT_EQ(connector->label(), QString::fromUtf8(c.label));
            EXPECT_EQ(connector->isOverlap(), c.overlap);
            EXPECT_EQ(connector->color(),
                      c.overlap ? OrvelTheme::light().error() : OrvelTheme::light().colors().outline);
            // `QRect::right()` is the last pixel inside the rectangle, so the connector begins at
            // that value plus 1, directly at the card's edge. Side by side its width is fixed at
            // 72 px, in the column its height at 30 px.
            if (width == 1000) {
                EXPECT_EQ(connector->width(), 72);
                EXPECT_EQ(connector->x(), probe.card(0)->parentWidget()->geometry().right() + 1) << "between the cards";
            } else {
                EXPECT_EQ(connector->height(), 30);
                EXPECT_GT(connector->y(), probe.card(0)->parentWidget()->geometry().bottom()) << "under the first";
            }
            EXPECT_FALSE(probe.connector(1));
        }
    }
}

TEST(FocusChainPanel, OneChainShowsItsCardAndItsDetailsWithoutAConnector)
{
    PanelProbe probe(1000);
    // The span is 45 minutes, of which 2400 seconds are tracked and 300 are pauses. Using three
    // different figures shows that the card's duration is the tracked time while its clock covers
    // the whole span.
    probe.show({chain({FocusChainTargetKind::task, 12, at(9, 5), at(9, 50), "Rapor yaz", "İş / Yazı", 2400, 300})});
    EXPECT_EQ(probe.find<QLabel>(u"focus-chain-count"_s)->text(), u"1 blok"_s);
    FocusChainSummaryCard *card = probe.card(0);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->texts(), (FocusChainCardTexts{.clock = u"09:05–09:50"_s,
                                                  .duration = u"40 dk"_s,
                                                  .title = u"Rapor yaz"_s,
                                                  .subtitle = u"İş / Yazı"_s,
                                                  .icon = OrvelIcon::checkBox}));
    EXPECT_TRUE(card->isSelected());
    EXPECT_FALSE(probe.connector(0));
    ASSERT_TRUE(probe.details()->isVisible());
    EXPECT_EQ(probe.details()->findChild<QLabel *>(u"focus-chain-details-title"_s)->text(), u"Rapor yaz"_s);
    EXPECT_EQ(probe.details()->findChild<QLabel *>(u"focus-chain-details-subtitle"_s)->text(), u"İş / Yazı"_s);
    EXPECT_EQ(probe.metric("focus-chain-metric-focus"), u"40 dk"_s);
    EXPECT_EQ(probe.metric("focus-chain-metric-span"), u"45 dk"_s);
    EXPECT_EQ(probe.metric("focus-chain-metric-gap"), u"5 dk"_s);
    // Card and details have different parents, so both positions are mapped to the panel before
    // they are compared. The details must start below the card's lower edge.
    EXPECT_GT(probe.details()->mapTo(probe.panel, QPoint(0, 0)).y(), card->mapTo(probe.panel, QPoint(0, card->height())).y());
}

TEST(FocusChainPanel, TrackedTimeSpanAndPausesReadInTheChainsOwnUnits)
{
    // Whole hours drop the minutes, and minutes behind hours have two digits: 7500 seconds are 2
    // hours and 5 minutes, "2 sa 05 dk". Below a minute the seconds are shown.
    const struct {
        const char *name;
        Instant end;
        qint64 tracked;
        qint64 gap;
        const char *focus;
        const char *span;
        const char *pause; // empty: no "Ara"
    } cases[] = {
        {"two whole hours", at(11, 0), 7200, 0, "2 sa", "2 sa", ""},
        {"two hours and five minutes with pauses of 2 and 3 minutes", at(11, 10), 7500, 300, "2 sa 05 dk",
         "2 sa 10 dk", "5 dk"},
        {"under a minute", at(9, 0, 45), 45, 0, "45 sn", "45 sn", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PanelProbe probe(1000);
        probe.show({chain({FocusChainTargetKind::category, 3, at(9, 0), c.end, "İş", "İş", c.tracked, c.gap})});
        EXPECT_EQ(probe.card(0)->texts().duration, QString::fromUtf8(c.focus));
        EXPECT_EQ(probe.card(0)->texts().icon, OrvelIcon::folder);
        EXPECT_EQ(probe.metric("focus-chain-metric-focus"), QString::fromUtf8(c.focus));
        EXPECT_EQ(probe.metric("focus-chain-metric-span"), QString::fromUtf8(c.span));
        // Without pauses the figure is hidden and `metric` returns a null string, which compares
        // equal to the empty string made from the case's "".
        EXPECT_EQ(probe.metric("focus-chain-metric-gap"), QString::fromUtf8(c.pause));
    }
}

TEST(FocusChainPanel, TheWidthChoosesTheAxisAndHowManyCardsFillIt)
{
    // The card widths follow from the 72 px connectors: at 720 px (720 - 72) / 2 = 324, at 1000 px
    // (1000 - 144) / 3 = 285 after cutting, at 1360 px (1360 - 216) / 4 = 286. They depend on the
    // panel's width and not on the number of chains, so a fourth chain at 1000 px scrolls.
    const struct {
        const char *name;
        int width;
        int chains;
        bool horizontal;
        int cardWidth; // 0: the full width
        bool scrolls;
        bool thumbAlways;
    } cases[] = {
        {"719 px: one under the other", 719, 3, false, 0, false, false},
        {"720 px: two abreast", 720, 3, true, 324, true, false},
        {"1000 px: three of about 285 px", 1000, 3, true, 285, false, false},
        {"a fourth chain scrolls", 1000, 4, true, 285, true, false},
        {"from the fifth chain the thumb stays", 1000, 5, true, 285, true, true},
        {"1360 px: four abreast", 1360, 4, true, 286, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PanelProbe probe(c.width);
        probe.show(morning(c.chains));
        auto *scrollbar = probe.find<FocusChainScrollbar>(u"focus-chain-scrollbar"_s);
        ASSERT_TRUE(scrollbar);
        EXPECT_EQ(scrollbar->isVisible(), c.horizontal);
        EXPECT_EQ(probe.listBar() != nullptr, c.horizontal);
        const std::vector<QAbstractButton *> buttons = probe.buttons();
        ASSERT_EQ(buttons.size(), std::size_t(c.chains));
        EXPECT_LE(probe.details()->mapTo(probe.panel, QPoint(0, probe.details()->height())).y(), probe.panel->height())
            << "the panel is as tall as the arrangement its width chose";
        // In the column there is no scroll bar to ask, so the checks for the strip are skipped
        // after width and order have been compared.
        if (!c.horizontal) {
            for (QAbstractButton *button : buttons)
                EXPECT_EQ(button->width(), c.width);
            EXPECT_GT(buttons[1]->y(), buttons[0]->geometry().bottom());
            continue;
        }
        EXPECT_EQ(buttons[0]->width(), c.cardWidth);
        EXPECT_EQ(buttons[1]->y(), buttons[0]->y());
        EXPECT_EQ(probe.listBar()->maximum() > 0, c.scrolls);
        EXPECT_EQ(scrollbar->isThumbAlwaysShown(), c.thumbAlways);
        if (c.thumbAlways) {
            EXPECT_TRUE(scrollbar->isThumbShown());
        } else if (c.scrolls && c.chains == 4) {
            QTest::qWait(700); // the thumb shown by the opening scroll fades
            EXPECT_FALSE(scrollbar->isThumbShown()) << "at rest, the pointer elsewhere";
        }
        // This holds for the cases that do not scroll as well, since value and maximum are then
        // both 0.
        EXPECT_EQ(probe.listBar()->value(), probe.listBar()->maximum()) << "opened at the newest chain";
    }
}

// Dragging the window wider or narrower on the same axis resizes the cards where they stand;
// only a change of axis builds them again.
TEST(FocusChainPanel, AnotherWidthOnTheSameAxisKeepsTheCards)
{
    PanelProbe probe(1000);
    probe.show(morning(3));
    // The guarded pointer becomes null when the card is destroyed. That separates a kept card from
    // a rebuilt one more reliably than a plain address, which a new object could reuse.
    const QPointer<FocusChainSummaryCard> first = probe.card(0);
    ASSERT_TRUE(first);
    ASSERT_EQ(probe.buttons()[0]->width(), 285);

    // At 1360 px the three cards get the width meant for four abreast, 286 px, and do not stretch
    // to fill the row.
    probe.page.page.resize(1360, probe.page.page.height());
    QApplication::processEvents();
    EXPECT_EQ(probe.card(0), first.data());
    EXPECT_EQ(probe.buttons()[0]->width(), 286);

    // 700 px lies below the limit of 720, so the axis changes and the old card has to be gone. The
    // new one takes the full width of the panel.
    probe.page.page.resize(700, probe.page.page.height());
    QApplication::processEvents();
    EXPECT_TRUE(first.isNull()) << "one under the other, the cards are built for the column";
    EXPECT_EQ(probe.buttons()[0]->width(), 700);
}

TEST(FocusChainPanel, TheThumbDragsTheStrip)
{
    PanelProbe probe(1000, OrvelTheme::dark());
    probe.show(morning(6));
    auto *scrollbar = probe.find<FocusChainScrollbar>(u"focus-chain-scrollbar"_s);
    QScrollBar *list = probe.listBar();
    ASSERT_TRUE(scrollbar && list);
    ASSERT_EQ(list->value(), list->maximum());
    // The strip opens at its newest end, so the thumb must touch the right edge; its last pixel is
    // the bar's width minus 1.
    const QRect thumb = scrollbar->thumbRect();
    EXPECT_EQ(thumb.height(), 4);
    EXPECT_EQ(thumb.right(), scrollbar->width() - 1);
    EXPECT_EQ(scrollbar->y(), probe.find(u"focus-chain-timeline"_s)->geometry().bottom() + 1);

    // The pointer moves left by the whole width of the bar, further than the thumb can travel. The
    // value therefore has to stop at 0 and must not follow the pointer beyond the start.
    QTest::mousePress(scrollbar, Qt::LeftButton, {}, thumb.center());
    QTest::mouseMove(scrollbar, QPoint(thumb.center().x() - scrollbar->width(), thumb.center().y()));
    QTest::mouseRelease(scrollbar, Qt::LeftButton, {}, QPoint(thumb.center().x() - scrollbar->width(), thumb.center().y()));
    EXPECT_EQ(list->value(), 0) << "dragged to the start";
    EXPECT_EQ(scrollbar->thumbRect().left(), 0);

    // The thumb now stands at the left, so a point near the right end is beside it. One page may
    // be more than what is left to scroll, hence the smaller of page step and maximum.
    QTest::mouseClick(scrollbar, Qt::LeftButton, {}, QPoint(scrollbar->width() - 2, 6));
    EXPECT_EQ(list->value(), std::min(list->pageStep(), list->maximum())) << "a click beside the thumb moves a page";
}

TEST(FocusChainPanel, ACardClickOpensItsTargetAndTheButtonsSelect)
{
    PanelProbe probe(1000);
    // Three kinds of target with separate ids. The creator task also belongs to idea 8, which has
    // to arrive in the opened target together with its own id.
    probe.show({task(12, at(8, 0), at(8, 40)),
                chain({FocusChainTargetKind::routine, 4, at(9, 0), at(9, 20), "Okuma", "Kişisel"}),
                chain({FocusChainTargetKind::creatorTask, 31, at(9, 30), at(10, 0), "Kurgu", "İçerik üretimi", {}, 0, 8})});
    ASSERT_EQ(probe.selectedCard(), 2) << "the newest is selected";

    // Two cards and then the details are clicked. The details open the selected chain, still the
    // newest one, so the last two recorded targets are equal; had the click on card 0 selected it,
    // the third would be task 12.
    QTest::mouseClick(probe.card(0), Qt::LeftButton);
    QTest::mouseClick(probe.card(2), Qt::LeftButton);
    QTest::mouseClick(probe.details(), Qt::LeftButton);
    EXPECT_EQ(probe.opened,
              (std::vector<FocusNavigationTarget>{
                  {.kind = FocusNavigationTargetKind::task, .id = 12},
                  {.kind = FocusNavigationTargetKind::creatorTask, .id = 31, .ideaId = 8},
                  {.kind = FocusNavigationTargetKind::creatorTask, .id = 31, .ideaId = 8},
              }));
    EXPECT_EQ(probe.selectedCard(), 2) << "opening does not select";

    const std::vector<QAbstractButton *> buttons = probe.buttons();
    // Selecting goes through the button around the card: the space key presses it without opening
    // anything, and the details then show and open the routine.
    buttons[1]->setFocus();
    QTest::keyClick(buttons[1], Qt::Key_Space);
    EXPECT_EQ(probe.selectedCard(), 1);
    EXPECT_EQ(probe.details()->findChild<QLabel *>(u"focus-chain-details-title"_s)->text(), u"Okuma"_s);
    QTest::mouseClick(probe.details(), Qt::LeftButton);
    EXPECT_EQ(probe.opened.back(), (FocusNavigationTarget{.kind = FocusNavigationTargetKind::routine, .id = 4}));
    // The tint moves over time, so its final values can be compared only after the fade has ended.
    // Both cards are checked because one has to gain what the other loses.
    QTest::qWait(200); // the selection has faded over
    EXPECT_DOUBLE_EQ(probe.card(1)->selectionTint(), 1.0);
    EXPECT_DOUBLE_EQ(probe.card(2)->selectionTint(), 0.0);
}

TEST(FocusChainPanel, AChainWithoutSegmentsOpensNothingAndAClickSelectsIt)
{
    PanelProbe probe(1000);
    // The first chain has times but no segment, so there is no target to open. The normal chain
    // behind it is selected at the start, which makes the change of selection to position 0
    // visible.
    probe.show({FocusChain(at(8, 0), at(8, 30), 1800, 0, {}), task(12, at(9, 0), at(9, 40))});
    FocusChainSummaryCard *bare = probe.card(0);
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->isTappable());
    QTest::mouseClick(bare, Qt::LeftButton);
    EXPECT_TRUE(probe.opened.empty());
    EXPECT_EQ(probe.selectedCard(), 0);
    // The details now describe the chain without a target, so they must not react to a click
    // either.
    EXPECT_FALSE(probe.details()->isTappable());
    QTest::mouseClick(probe.details(), Qt::LeftButton);
    EXPECT_TRUE(probe.opened.empty());
}

TEST(FocusChainPanel, TheSelectionFollowsTheNewestChainOnlyWhileTheUserLooksAtIt)
{
    PanelProbe probe(1000);
    std::vector<FocusChain> chains = morning(4);
    probe.show(chains);
    QScrollBar *list = probe.listBar();
    ASSERT_TRUE(list);
    ASSERT_GT(list->maximum(), 0);
    ASSERT_EQ(list->value(), list->maximum());
    ASSERT_EQ(probe.selectedCard(), 3);

    // The running session grows its chain: same chain, same cards, nothing moves.
    QPointer<FocusChainSummaryCard> running = probe.card(3);
    // The fourth chain started at 10:30 and ended at 11:10; only its end moves, to 11:15. With the
    // same start and target it counts as the same chain, so the card is updated in place and its
    // focus time goes from 40 to 45 minutes.
    chains[3] = task(4, at(10, 30), at(11, 15));
    probe.panel->setChains(chains);
    QApplication::processEvents();
    ASSERT_EQ(probe.card(3), running.data());
    EXPECT_EQ(running->texts().clock, u"10:30–11:15"_s);
    EXPECT_EQ(probe.metric("focus-chain-metric-focus"), u"45 dk"_s);

    // Looking at an older chain: a chain that begins moves neither the selection nor the strip.
    const int firstEnd = list->value();
    probe.buttons()[1]->click();
    ASSERT_EQ(probe.selectedCard(), 1);
    // A chain of one second stands for a session that has just begun. It is appended while card 1
    // is selected, so the panel must not jump to it.
    chains.push_back(task(5, at(11, 15), at(11, 15, 1)));
    probe.panel->setChains(chains);
    // The wait is long enough for a slide to have run its course. Checking at once would also
    // succeed if the strip were only about to move.
    QTest::qWait(400);
    list = probe.listBar();
    EXPECT_EQ(probe.selectedCard(), 1);
    // The larger maximum shows that the new chain did lengthen the strip. Without it, an unchanged
    // value would prove nothing, as the end might have stayed where it was.
    EXPECT_GT(list->maximum(), firstEnd);
    EXPECT_EQ(list->value(), firstEnd);

    // Back on the newest, the timer moves to a new target: its chain becomes selected and the
    // strip slides to it.
    probe.buttons()[4]->click();
    const int oldEnd = list->value();
    chains.push_back(task(6, at(11, 20), at(11, 20, 1)));
    probe.panel->setChains(chains);
    // Events are processed once and no time is waited, so the slide is caught on its way: short of
    // the new end, but not to the left of where it started.
    QApplication::processEvents();
    list = probe.listBar();
    EXPECT_EQ(probe.selectedCard(), 5);
    EXPECT_GT(list->maximum(), oldEnd);
    EXPECT_LT(list->value(), list->maximum()) << "under way, not there at once";
    EXPECT_GE(list->value(), oldEnd) << "from where it stood";
    QTest::qWait(400);
    EXPECT_EQ(list->value(), list->maximum());

    // Scrolled by hand while an older chain is selected: ticks and new chains leave it there.
    probe.buttons()[1]->click();
    // 120 is neither the start nor the end of the strip, so a jump to either would show. One
    // update that extends the running chain and one that adds another follow, and the value has to
    // survive both.
    list->setValue(120);
    chains[5] = task(6, at(11, 20), at(11, 25));
    probe.panel->setChains(chains);
    chains.push_back(task(7, at(11, 30), at(11, 30, 1)));
    probe.panel->setChains(chains);
    QTest::qWait(400);
    list = probe.listBar();
    EXPECT_EQ(probe.selectedCard(), 1);
    EXPECT_EQ(probe.details()->findChild<QLabel *>(u"focus-chain-details-title"_s)->text(), u"Rapor yaz"_s);
    EXPECT_EQ(list->value(), 120);

    // The older chain gone (the day's first entries clipped away): back to the newest.
    chains.erase(chains.begin(), chains.begin() + 2);
    // Erasing the first two of seven chains also removes the selected one at position 1. The
    // selection cannot follow it and falls to the newest of the five left, position 4.
    probe.panel->setChains(chains);
    QTest::qWait(400);
    EXPECT_EQ(probe.selectedCard(), int(chains.size()) - 1);
}

TEST(FocusChainPanel, ChainsGivenBeforeThePanelIsOnScreenOpenAtTheNewest)
{
    PanelProbe probe(1000);
    std::vector<FocusChain> chains = morning(6);
    // The panel receives its chains while it is not yet shown and the same list again through
    // `show`. The second, equal list must not cost it the position at the newest chain.
    probe.panel->setChains(chains);
    QApplication::processEvents(); // the reveal comes before the strip is laid out
    probe.show(chains);
    QScrollBar *list = probe.listBar();
    ASSERT_TRUE(list);
    ASSERT_GT(list->maximum(), 0);
    EXPECT_EQ(list->value(), list->maximum());

    // That end is where the strip stays for a user on an older chain.
    const int end = list->value();
    probe.buttons()[2]->click();
    // The new chain lengthens the strip while card 2 is selected. The strip has to stay at the
    // value read before, not slide to the new end and not fall back to the start.
    chains.push_back(task(7, at(13, 0), at(13, 0, 1)));
    probe.panel->setChains(chains);
    QTest::qWait(300);
    EXPECT_EQ(probe.listBar()->value(), end);
    EXPECT_EQ(probe.selectedCard(), 2);
}

TEST(FocusChainPanel, ATickRepaintsOnlyTheRunningChainAndEqualChainsNothing)
{
    PanelProbe probe(1000);
    std::vector<FocusChain> chains = morning(3);
    probe.show(chains);
    // Painting caused by the opening has to be over before the counters are attached, otherwise it
    // would be counted as a reaction to the updates below.
    QTest::qWait(50);
    testing::WidgetPaintCounter idle(probe.card(0));
    testing::WidgetPaintCounter running(probe.card(2));
    testing::WidgetPaintCounter connector(probe.connector(1));

    probe.panel->setChains(chains);
    QApplication::processEvents();
    EXPECT_EQ(idle.paints() + running.paints() + connector.paints(), 0);

    // The running chain, 09:40 to 10:20 so far, grows by one minute. Its card has to repaint at
    // least once; the number is left open because one update may be drawn in several passes, while
    // the other two widgets must stay at zero.
    chains[2] = task(3, at(9, 40), at(10, 21));
    probe.panel->setChains(chains);
    QApplication::processEvents();
    EXPECT_GE(running.paints(), 1);
    EXPECT_EQ(idle.paints(), 0);
    EXPECT_EQ(connector.paints(), 0) << "the pause before the running chain did not change";
}

TEST(FocusChainPanel, DetailsStandBesideTheIdentityFrom520Pixels)
{
    // The two widths lie directly on either side of the limit: 520 px is already wide, 519 px is
    // not.
    for (const int width : {520, 519}) {
        SCOPED_TRACE(width);
        PanelProbe probe(width);
        probe.panel->setChains({chain({FocusChainTargetKind::contentIdea, 5, at(9, 0), at(9, 50), "Video fikri",
                                       "İçerik üretimi", 2700, 300})});
        probe.page.show(400); // room to spare: the page is sized before the theme's fonts apply
        QTest::qWait(50);     // and the card's new size has gone up the layouts
        FocusChainDetails *details = probe.details();
        EXPECT_EQ(details->isWide(), width >= 520);
        QWidget *title = details->findChild<QWidget *>(u"focus-chain-details-title"_s);
        QWidget *focus = details->findChild<QWidget *>(u"focus-chain-metric-focus"_s);
        QWidget *gap = details->findChild<QWidget *>(u"focus-chain-metric-gap"_s);
        // Title and figures may sit in different layouts, so their positions are mapped to the
        // details card before they are compared.
        const QPoint titleAt = title->mapTo(details, QPoint(0, 0));
        const QPoint focusAt = focus->mapTo(details, QPoint(0, 0));
        if (width >= 520) {
            EXPECT_GT(focusAt.x(), titleAt.x() + title->width());
            // Side by side, the last figure ends 12 px before the card's right edge; stacked, the
            // first one begins 12 px from the left. In both arrangements at least 10 px must
            // remain below the figures.
            EXPECT_EQ(gap->mapTo(details, QPoint(0, 0)).x() + gap->width(), details->width() - 12) << "at the end";
        } else {
            EXPECT_GT(focusAt.y(), titleAt.y() + title->height()) << "the figures under the identity";
            EXPECT_EQ(focusAt.x(), 12);
        }
        EXPECT_LE(focusAt.y() + focus->height(), details->height() - 10) << "the card holds its figures";
    }
}

TEST(FocusChainPanel, Screenshots)
{
    // The day combines the cases worth seeing together: a pause of 4 minutes, an overlap of 90
    // seconds from 09:28:30 to 09:30, a chain that starts exactly at 10:15 when the previous one
    // ends, and one with 5 minutes of pauses inside.
    const std::vector<FocusChain> day = {
        task(12, at(8, 5), at(8, 50)),
        chain({FocusChainTargetKind::routine, 4, at(8, 54), at(9, 30), "Sabah okuması", "Kişisel / Gelişim"}),
        chain({FocusChainTargetKind::creatorTask, 31, at(9, 28, 30), at(10, 15), "Kurgu: bölüm 3", "İçerik üretimi", {},
               0, 8}),
        chain({FocusChainTargetKind::category, 3, at(10, 15), at(12, 20), "İş", "İş", 7200, 300}),
        chain({FocusChainTargetKind::contentIdea, 9, at(12, 40), at(13, 5), "Yeni video fikri", "İçerik üretimi"}),
    };
    for (const auto &[width, name] : {std::pair{1000, "focus-chain-panel-wide"}, std::pair{480, "focus-chain-panel-narrow"}}) {
        SCOPED_TRACE(name);
        PanelProbe probe(width, OrvelTheme::dark());
        probe.show(day);
        QTest::qWait(50);
        // The two special labels are checked before the picture is taken, so that each image is
        // known to contain an overlap and a direct succession, in the strip at 1000 px and in the
        // column at 480 px.
        EXPECT_EQ(probe.connector(1)->label(), u"1 dk çakışma"_s);
        EXPECT_EQ(probe.connector(2)->label(), u"hemen"_s);
        probe.page.screenshot(QString::fromLatin1(name));
    }
}

} // namespace focus_chain_panel_test
} // namespace orvel
