/*
 * Tests the dashboard in two stages: first the pure calculation that turns tiles and a width into
 * rows, then the widget that builds and places the tiles. The calculation tests use tiles without
 * builders and compare whole rows. The widget tests go through TodayDashboard, which notes each
 * builder call and reads positions back by tile id. Together they check that a changed width or
 * tile list moves the existing widgets and does not build them again.
 */
#include "features/shared/widgets/dashboard_card.h"
#include "features/shared/planner/priority_span_dashboard.h"
#include "features/shared/planner/priority_span_dashboard_layout.h"
#include "features/shared/shared_components_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// The builder stays empty because these tiles only go through the layout calculation, which needs
// no widgets.
DashboardTile tileOf(const char *id, int priority, int lane, DashboardSpan span = DashboardSpan::oneLane)
{
    return {.id = QString::fromLatin1(id), .priority = priority, .lane = lane, .span = span, .builder = {}};
}

// A full-width row still has a lane list: one lane holding one id.
DashboardRow full(double gapBefore, const char *id)
{
    return {.gapBefore = gapBefore, .fullWidth = true, .lanes = {QStringList{QString::fromLatin1(id)}}};
}

// An empty list inside lanes stands for a lane without tiles; it must be written out, because rows
// are compared lane by lane.
DashboardRow lanes(double gapBefore, std::vector<QStringList> lanes)
{
    return {.gapBefore = gapBefore, .fullWidth = false, .lanes = std::move(lanes)};
}

TEST(PrioritySpanDashboardLayout, OrdersByPriorityAndGathersOneLaneTilesIntoLanes)
{
    constexpr auto all = DashboardSpan::allLanes;
    const struct {
        const char *name;
        std::vector<DashboardTile> tiles;
        double width;
        int lanes;
        std::vector<DashboardRow> rows;
    } cases[] = {
        {"two lanes: one row, lane 0 with the first and third, lane 1 with the second and fourth",
         {tileOf("a", 0, 0), tileOf("b", 1, 1), tileOf("c", 2, 0), tileOf("d", 3, 1)},
         1000,
         2,
         {lanes(0, {{u"a"_s, u"c"_s}, {u"b"_s, u"d"_s}})}},
        {"one lane: every tile alone in priority order, gap apart, lanes ignored",
         {tileOf("d", 3, 1), tileOf("b", 1, 1), tileOf("a", 0, 0, all), tileOf("c", 2, 0)},
         500,
         1,
         {full(0, "a"), full(10, "b"), full(10, "c"), full(10, "d")}},
        {"a lane past the last goes to the last, a negative one to the first",
         {tileOf("far", 0, 5), tileOf("before", 1, -1)},
         1000,
         2,
         {lanes(0, {{u"before"_s}, {u"far"_s}})}},
        {"equal priorities keep their listed order",
         {tileOf("x", 1, 0), tileOf("y", 0, 0), tileOf("z", 1, 0)},
         1000,
         2,
         {lanes(0, {{u"y"_s, u"x"_s, u"z"_s}, {}})}},
        {"an all-lanes tile closes the row above it without a gap, then stands a gap below",
         {tileOf("top", 0, 0, all), tileOf("left", 1, 0), tileOf("wide", 2, 0, all), tileOf("right", 3, 1)},
         1000,
         2,
         {full(0, "top"), lanes(0, {{u"left"_s}, {}}), full(10, "wide"), lanes(10, {{}, {u"right"_s}})}},
        {"an all-lanes tile first in the column has no gap before it", {tileOf("only", 0, 1, all)}, 1000, 2, {full(0, "only")}},
        {"no tiles", {}, 1000, 1, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The last three arguments are the least lane width, the most lanes and the gap. Two lanes
        // need 2 × 400 + 10 = 810, so a width of 1000 gives two and 500 gives one. Without tiles
        // the count is one at any width tested here.
        const auto layout = PrioritySpanDashboardLayout::forWidth(c.tiles, c.width, 400, 2, 10);
        EXPECT_EQ(layout.lanes, c.lanes);
        EXPECT_EQ(layout.rows, c.rows);
    }
}

// The list is long on purpose: a sort that does not keep equal items in order may still happen to
// do so for a handful of tiles.
TEST(PrioritySpanDashboardLayout, EqualPrioritiesKeepTheirListedOrderInALongList)
{
    std::vector<DashboardTile> tiles;
    QStringList expected[2];
    for (int index = 0; index < 40; ++index) {
        // Every third index gets priority 0, so the expected column is 0, 3, 6 up to 39, followed
        // by 1, 2, 4, 5 and so on.
        const int priority = (index * 7) % 3 == 0 ? 0 : 1;
        tiles.push_back({.id = QString::number(index), .priority = priority, .lane = 0, .span = DashboardSpan::oneLane});
        expected[priority] << QString::number(index);
    }
    QStringList column;
    // 300 is less than one lane's minimum of 400, so there is a single column and each row's first
    // lane holds exactly one id.
    for (const DashboardRow &row : PrioritySpanDashboardLayout::forWidth(tiles, 300, 400, 2, 10).rows)
        column << row.lanes.front();
    EXPECT_EQ(column, expected[0] + expected[1]);
}

TEST(PrioritySpanDashboardLayout, TheFocusPagesTilesStandSideBySideFrom954)
{
    const std::vector<DashboardTile> tracked = {tileOf("plan", 0, 0), tileOf("tracked", 1, 1)};
    // Two lanes of 470 and a gap of 14 make 954, and that exact width already counts as enough. A
    // width of 0 still gives one lane, not none.
    const struct {
        double width;
        int lanes;
    } cases[] = {{953.9, 1}, {954, 2}, {2000, 2}, {0, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(PrioritySpanDashboardLayout::forWidth(tracked, c.width, 470, 2, 14).lanes, c.lanes);
    }
    const auto planAlone = PrioritySpanDashboardLayout::forWidth({tileOf("plan", 0, 0, DashboardSpan::allLanes)}, 1200, 470, 2, 14);
    EXPECT_EQ(planAlone.rows, std::vector<DashboardRow>{full(0, "plan")});
}

// A card tile of a fixed height holding a field whose text shows the tile kept its state.
QWidget *tileWidget(const QString &title, int height)
{
    auto *card = new DashboardCard;
    // The fixed height makes every expected y position below a matter of simple addition.
    card->setFixedHeight(height);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 12, 16, 12);
    column->addWidget(new QLabel(title));
    auto *field = new QLineEdit;
    field->setPlaceholderText(u"Not ekle"_s);
    column->addWidget(field);
    column->addStretch(1);
    return card;
}

// The builders keep a pointer to this object, so it must stay in place as long as the dashboard
// may call them.
struct TodayDashboard {
    testing::ComponentPage page;
    PrioritySpanDashboard *dashboard;
    QStringList built;

    // Tiles of (id, title, priority, lane, span, height).
    TodayDashboard(int width, std::vector<std::tuple<const char *, const char *, int, int, DashboardSpan, int>> tiles)
        : page(OrvelTheme::dark(), width + 32),
          dashboard(new PrioritySpanDashboard({.minLaneWidth = 400, .maxLanes = 2, .gap = 16}))
    {
        std::vector<DashboardTile> dashboardTiles;
        for (const auto &[id, title, priority, lane, span, height] : tiles) {
            const QString key = QString::fromLatin1(id);
            // Title and height are copied into the builder, since it runs after the loop and its
            // variables are gone.
            dashboardTiles.push_back({key, priority, lane, span, [this, key, title = QString::fromUtf8(title), height = height] {
                                 built << key;
                                 return tileWidget(title, height);
                             }});
        }
        dashboard->setTiles(std::move(dashboardTiles));
        page.add(dashboard);
        page.show(600);
    }
    // The position is relative to the dashboard, not to the page. The id must belong to a current
    // tile, as the result is used unchecked.
    QRect at(const char *id) const { return dashboard->tile(QString::fromLatin1(id))->geometry(); }
    void resizeTo(int width)
    {
        // The page is made 32 wider than the width asked for, as in the constructor, so that the
        // dashboard itself ends up with that width.
        page.page.resize(width + 32, page.page.height());
        QApplication::processEvents();
    }
};

TEST(PrioritySpanDashboard, PlacesTilesInLanesAndKeepsTheSameTilesInOneColumn)
{
    constexpr auto one = DashboardSpan::oneLane;
    TodayDashboard today(836, {{"focus", "Odak", 0, 0, one, 120},
                               {"tasks", "Bugünün görevleri", 1, 1, one, 160},
                               {"routines", "Rutinler", 2, 0, one, 90},
                               {"tracked", "Bugün tutulan süreler", 3, 1, DashboardSpan::allLanes, 100}});
    // Fatal, because all the rectangles below are worked out from this width: (836 - 16) / 2 = 410
    // per lane, with the second lane starting at 410 + 16 = 426.
    ASSERT_EQ(today.dashboard->width(), 836);
    EXPECT_EQ(today.dashboard->laneCount(), 2);
    EXPECT_EQ(today.at("focus"), QRect(0, 0, 410, 120));
    EXPECT_EQ(today.at("tasks"), QRect(426, 0, 410, 160));
    EXPECT_EQ(today.at("routines"), QRect(0, 136, 410, 90));
    // Lane 0 ends at 120 + 16 + 90 = 226 and lane 1 at 160, so the wide tile starts at 226 + 16 =
    // 242.
    EXPECT_EQ(today.at("tracked"), QRect(0, 242, 836, 100)) << "a gap under the taller lane";
    EXPECT_EQ(today.dashboard->height(), 342);
    EXPECT_EQ(today.dashboard->tile(u"tasks"_s)->objectName(), u"tasks"_s);
    today.page.screenshot(u"priority-dashboard-two-lanes"_s);

    QWidget *const tasks = today.dashboard->tile(u"tasks"_s);
    auto *field = tasks->findChild<QLineEdit *>();
    // Typed text lives only in the widget, so finding it again after the resize proves that the
    // tile was moved and not rebuilt.
    QTest::keyClicks(field, u"taslak"_s);
    // Two lanes need 2 × 400 + 16 = 816, so 700 falls back to one column and the later 900 returns
    // to two.
    today.resizeTo(700);
    EXPECT_EQ(today.dashboard->laneCount(), 1);
    EXPECT_EQ(today.dashboard->tile(u"tasks"_s), tasks);
    EXPECT_EQ(field->text(), u"taslak"_s);
    EXPECT_EQ(today.at("focus"), QRect(0, 0, 700, 120));
    EXPECT_EQ(today.at("tasks"), QRect(0, 136, 700, 160));
    EXPECT_EQ(today.at("routines"), QRect(0, 312, 700, 90));
    EXPECT_EQ(today.at("tracked"), QRect(0, 418, 700, 100));
    EXPECT_EQ(today.dashboard->height(), 518);
    // 518 of content plus 32 gives 550, so the picture holds the whole column.
    today.page.page.resize(732, 550);
    today.page.screenshot(u"priority-dashboard-one-lane"_s);

    today.resizeTo(900);
    EXPECT_EQ(today.dashboard->laneCount(), 2);
    EXPECT_EQ(today.dashboard->tile(u"tasks"_s), tasks);
    EXPECT_EQ(today.built, (QStringList{u"focus"_s, u"tasks"_s, u"routines"_s, u"tracked"_s})) << "built once each";
}

TEST(PrioritySpanDashboard, NewTilesAreBuiltAndTilesThatAreGoneAreDeleted)
{
    TodayDashboard today(836, {{"focus", "Odak", 0, 0, DashboardSpan::oneLane, 120},
                               {"tasks", "Görevler", 1, 1, DashboardSpan::oneLane, 100}});
    QWidget *const focus = today.dashboard->tile(u"focus"_s);
    // A guarded pointer, because this tile is about to be deleted; the focus tile stays, so a
    // plain pointer will do for it.
    const QPointer<QWidget> tasks = today.dashboard->tile(u"tasks"_s);
    // The id decides whether a tile is kept. The focus tile comes with a new builder of height 10
    // but must keep its widget of height 120, while its new span does take effect.
    today.dashboard->setTiles({{u"focus"_s, 0, 0, DashboardSpan::allLanes, [] { return tileWidget(u"again"_s, 10); }},
                               {u"plan"_s, 1, 0, DashboardSpan::oneLane, [] { return tileWidget(u"plan"_s, 80); }}});
    EXPECT_EQ(today.dashboard->tile(u"focus"_s), focus);
    // No events are processed in between, so the tile has to be gone when setTiles() returns.
    EXPECT_TRUE(tasks.isNull());
    EXPECT_EQ(today.at("focus"), QRect(0, 0, 836, 120));
    EXPECT_EQ(today.at("plan"), QRect(0, 136, 410, 80));

    today.dashboard->setTiles({});
    // The page has to lay itself out again before the dashboard's height can drop to zero.
    QApplication::processEvents();
    EXPECT_EQ(today.dashboard->sizeHint(), QSize(0, 0));
    EXPECT_EQ(today.dashboard->height(), 0);
}

} // namespace
} // namespace orvel
