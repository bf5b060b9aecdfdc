/*
 * Checks the section that lists the time tracked today, one tile for each entry with its title,
 * duration and a bar showing its share of the largest entry. setEntries chooses between three
 * states, in this order: a loading bar, an empty text, or the tiles with dividers between them.
 * When only the seconds change, the tiles are kept and updated; when a row changes, they are all
 * built anew. The indent and the scale behind the tiles are also tested directly through their
 * free functions. The tests read the section by object name, and positions are only read once the
 * page is shown.
 */
#include "features/shared/planner/today_tracked_time_section.h"
#include "features/shared/shared_components_fixture.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <cmath>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using Kind = TodayFocusTimeKind;

// The sample day. Its seconds cover hours, minutes and bare seconds, with 3900 as the largest; its
// last number is the depth, where 5 lies past the deepest indent. The tests refer to the entries
// by their position here.
std::vector<TodayFocusTime> trackedToday()
{
    return {
        {u"Yazılım"_s, u"Kategori"_s, 3900, Kind::category, 0},
        {u"Orvel"_s, u"Alt kategori"_s, 2700, Kind::category, 1},
        {u"Zaman çizelgesini bitir"_s, u"Görev"_s, 725, Kind::task, 2},
        {u"Sabah okuması"_s, u"Rutin"_s, 45, Kind::routine, 0},
        {u"Bülten taslağı"_s, u"İçerik fikri"_s, 1200, Kind::creator, 0},
        {u"YouTube"_s, u"Platform"_s, 600, Kind::platform, 5},
    };
}

// A section on a page that is not shown yet. Each test calls show itself, because some need the
// entries set first.
struct SectionProbe {
    testing::ComponentPage page;
    TodayTrackedTimeSection *section;

    explicit SectionProbe(const OrvelTheme &theme = OrvelTheme::dark())
        : page(theme, 520),
          section(new TodayTrackedTimeSection(u"today-tracked-time-section"_s, u"Bugün henüz kayıtlı süre yok."_s))
    {
        page.add(section);
    }
    QList<QWidget *> tiles() const { return section->findChildren<QWidget *>(u"today-tracked-time-tile"_s); }
    // Returns every match, so one call can check that a widget is there, how many there are, or
    // that there is none.
    template <class W>
    QList<W *> all(const char *name) const
    {
        return section->findChildren<W *>(QString::fromLatin1(name));
    }
};

TEST(TodayTrackedTimeSection, ShowsTheLoadingBarFirstThenTheEmptyTextThenTheTiles)
{
    const struct {
        const char *name;
        bool loading;
        bool withEntries;
        bool bar;
        bool empty;
        int tiles;
    } cases[] = {
        {"loading wins over entries", true, true, true, false, 0},
        {"loading without entries", true, false, true, false, 0},
        {"no entries", false, false, false, true, 0},
        {"entries", false, true, false, false, 6},
    };
    SectionProbe probe;
    probe.page.show();
    EXPECT_EQ(probe.section->objectName(), u"today-tracked-time-section"_s);
    EXPECT_EQ(probe.section->findChild<QLabel *>(u"today-tracked-time-heading"_s)->text(), u"Bugün tutulan süreler"_s);
    // One section goes through all the cases, so each setEntries also has to remove what the state
    // before it had put there.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        probe.section->setEntries(c.withEntries ? trackedToday() : std::vector<TodayFocusTime>{}, c.loading);
        const auto bars = probe.all<QProgressBar>("today-tracked-time-loading");
        ASSERT_EQ(bars.size(), c.bar ? 1 : 0);
        if (c.bar) {
            // A QProgressBar whose minimum and maximum are both 0 shows a busy indicator instead
            // of a share.
            EXPECT_EQ(bars[0]->maximum(), 0) << "indeterminate";
        }
        const auto empty = probe.all<QLabel>("today-tracked-time-empty");
        ASSERT_EQ(empty.size(), c.empty ? 1 : 0);
        if (c.empty) {
            EXPECT_EQ(empty[0]->text(), u"Bugün henüz kayıtlı süre yok."_s);
        }
        EXPECT_EQ(probe.tiles().size(), c.tiles);
        // Dividers stand only between tiles: 6 tiles have 5, and the max keeps 0 tiles from
        // expecting -1.
        EXPECT_EQ(probe.all<QWidget>("today-tracked-time-divider").size(), std::max(0, c.tiles - 1));
    }
}

TEST(TodayTrackedTimeSection, TilesAreIndentedByDepthUpToFourLevelsAndBarredAgainstTheLargest)
{
    // Each level adds 18, so depth 2 gives 36. From depth 4 on it stays at 72, and a negative
    // depth counts as 0.
    const struct {
        qint64 depth;
        int indent;
    } indents[] = {{0, 0}, {1, 18}, {2, 36}, {4, 72}, {5, 72}, {40, 72}, {-1, 0}};
    for (const auto &c : indents) {
        SCOPED_TRACE(c.depth);
        EXPECT_EQ(trackedTimeIndent(c.depth), c.indent);
    }

    SectionProbe probe;
    std::vector<TodayFocusTime> entries = trackedToday();
    // A negative time has to keep its sign in the text but leave its bar empty.
    entries.push_back({u"Eksi"_s, u""_s, -30, Kind::task, 0});
    probe.section->setEntries(entries, false);
    // Shown before measuring, since the positions of the icons are only settled once the page is
    // laid out.
    probe.page.show();
    const auto tiles = probe.tiles();
    ASSERT_EQ(tiles.size(), 7);
    // Measures from the section's left edge. The cases subtract the value of tile 0, which has
    // depth 0, so margins cancel out and only the indent is left.
    const auto iconLeft = [&](int index) {
        QWidget *icon = tiles[index]->findChild<QWidget *>(u"today-tracked-time-icon"_s);
        return icon->mapTo(probe.section, QPoint(0, 0)).x();
    };
    // Durations drop the smaller unit: 725 s is 12 min 5 s and shows as 12 dk, while 3900 s shows
    // as 1 sa 05 dk. Below a minute the seconds are shown.
    const struct {
        int tile;
        int indent;
        const char *duration;
        double share; // of the largest, 3900 s
    } cases[] = {
        {0, 0, "1 sa 05 dk", 1.0},   {1, 18, "45 dk", 2700 / 3900.0}, {2, 36, "12 dk", 725 / 3900.0},
        {3, 0, "45 sn", 45 / 3900.0}, {5, 72, "10 dk", 600 / 3900.0}, {6, 0, "-30 sn", 0.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tile);
        EXPECT_EQ(iconLeft(c.tile) - iconLeft(0), c.indent) << "depth 5 is indented like depth 4";
        EXPECT_EQ(tiles[c.tile]->findChild<QLabel *>(u"today-tracked-time-duration"_s)->text(), QString::fromUtf8(c.duration));
        const auto *bar = tiles[c.tile]->findChild<QProgressBar *>(u"today-tracked-time-share"_s);
        // The bar holds whole numbers, so its ratio is compared with a small tolerance for
        // rounding.
        EXPECT_NEAR(double(bar->value()) / bar->maximum(), c.share, 0.001);
    }
    EXPECT_EQ(tiles[2]->findChild<QLabel *>(u"today-tracked-time-title"_s)->text(), u"Zaman çizelgesini bitir"_s);
    EXPECT_EQ(tiles[2]->findChild<QLabel *>(u"today-tracked-time-subtitle"_s)->text(), u"Görev"_s);
}

TEST(TodayTrackedTimeSection, ANewSecondKeepsTheTilesAndMovesOnlyTheirFigures)
{
    SectionProbe probe;
    probe.page.show();
    probe.section->setEntries(trackedToday(), false);
    const QList<QWidget *> before = probe.tiles();
    // Becomes null if the tile is destroyed. Comparing addresses alone would not prove that, since
    // a new tile could be given the address of an old one.
    const QPointer<QWidget> kept = before.front();

    std::vector<TodayFocusTime> later = trackedToday();
    later[0].seconds = 7800; // the largest doubles: every other bar halves
    later[3].seconds = 46;
    probe.section->setEntries(later, false);
    ASSERT_FALSE(kept.isNull());
    EXPECT_EQ(probe.tiles(), before);
    const auto durations = probe.all<QLabel>("today-tracked-time-duration");
    ASSERT_EQ(durations.size(), 6);
    EXPECT_EQ(durations[0]->text(), u"2 sa 10 dk"_s);
    EXPECT_EQ(durations[3]->text(), u"46 sn"_s);
    const auto shares = probe.all<QProgressBar>("today-tracked-time-share");
    EXPECT_EQ(shares[0]->value(), shares[0]->maximum());
    // Rounded here in the same way as in the bar, so the values can be compared exactly: 2700 of
    // 7800 is about 0.346 of the maximum.
    EXPECT_EQ(shares[1]->value(), int(std::lround(2700.0 / 7800 * shares[1]->maximum())));

    // Another row is another list: the tiles are built anew.
    later[2].label = u"Başka görev"_s;
    probe.section->setEntries(later, false);
    // The row that changed is the third, yet the first tile is gone too: the whole list is
    // replaced, and before setEntries returns.
    EXPECT_TRUE(kept.isNull());
    EXPECT_EQ(probe.all<QLabel>("today-tracked-time-title")[2]->text(), u"Başka görev"_s);
}

// Counts the windows that are shown while it lives.
class ShownWindows : public QObject {
public:
    // A filter on the application object sees the events of every widget, so windows need not be
    // known beforehand.
    ShownWindows() { qApp->installEventFilter(this); }
    ~ShownWindows() override { qApp->removeEventFilter(this); }

    int count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The widget check has to come before the cast, because the filter also receives events
        // for objects that are no widgets. A widget shown without a parent counts as a window, a
        // child inside another does not.
        if (event->type() == QEvent::Show && watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow())
            ++count;
        // The event is only counted and goes on to its receiver.
        return false;
    }
};

// A regression: each tile's subtitle was shown before the tile had a parent, which opened it as a
// window of its own for a moment.
TEST(TodayTrackedTimeSection, BuildingTheTilesOpensNoWindow)
{
    SectionProbe probe;
    {
        // Lives only while the tiles are built; showing the page below opens a window itself and
        // must not be counted.
        ShownWindows shown;
        probe.section->setEntries(trackedToday(), false);
        EXPECT_EQ(shown.count, 0);
    }
    probe.page.show();
    // The subtitles must still appear with the page, so a subtitle that was simply left hidden
    // would fail here.
    for (const QLabel *subtitle : probe.all<QLabel>("today-tracked-time-subtitle"))
        EXPECT_TRUE(subtitle->isVisible()) << subtitle->text().toStdString();
}

TEST(TodayTrackedTimeSection, TheScaleIsTheLargestEntryButAtLeastOneSecond)
{
    // With no entries, or none above zero, the scale is 1. The shares are fractions of the scale,
    // so it must not become 0.
    const struct {
        std::vector<qint64> seconds;
        qint64 scale;
    } cases[] = {{{}, 1}, {{0, 0}, 1}, {{-20}, 1}, {{45, 3900, 725}, 3900}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.scale);
        std::vector<TodayFocusTime> entries;
        for (const qint64 seconds : c.seconds)
            entries.push_back({u"x"_s, {}, seconds, Kind::task, 0});
        EXPECT_EQ(trackedTimeScale(entries), c.scale);
    }
}

TEST(TodayTrackedTimeSection, Screenshot)
{
    for (const OrvelTheme *theme : {&OrvelTheme::dark(), &OrvelTheme::light()}) {
        SectionProbe probe(*theme);
        probe.section->setEntries(trackedToday(), false);
        // The loading and the empty state get sections of their own, so one picture for each theme
        // shows all three states together.
        auto *loading = new TodayTrackedTimeSection(u"focus-today-tracked"_s, u"Bugün henüz kayıtlı süre yok."_s);
        loading->setEntries({}, true);
        probe.page.add(loading);
        auto *empty = new TodayTrackedTimeSection(u"focus-today-empty"_s, u"Bugün henüz kayıtlı süre yok."_s);
        empty->setEntries({}, false);
        probe.page.add(empty);
        probe.page.show();
        probe.page.screenshot(theme->isDark() ? u"today-tracked-time-dark"_s : u"today-tracked-time-light"_s);
    }
}

} // namespace
} // namespace orvel
