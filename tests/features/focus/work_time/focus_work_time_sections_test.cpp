/*
 * Checks how tracked time becomes labelled bars, first through the plain rule functions and then
 * through the live widget. Rows are built from compact RowShape literals, grouped into sections
 * with a stated total, and handed to a SectionsProbe, which hosts the widget on a test page. The
 * widget tests then find cards and bars by object name and read their text, geometry and colour.
 * Clicks come back through the probe's callback as navigation targets in a vector. Later updates
 * go straight to setSections on the shown widget, so what survives between calls is tested too.
 */
#include "features/focus/work_time/focus_work_time_sections.h"
#include "features/focus/work_time/focus_work_time_bar.h"
#include "features/focus/work_time/focus_work_time_sections_rules.h"
#include "features/shared/planner/overtime_warning.h"
#include "features/shared/planner/priority_span_dashboard.h"
#include "ui/widgets/widget_paint_counter.h"
#include "features/shared/shared_components_fixture.h"

#include <QLabel>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace orvel {
namespace focus_work_time_sections_test {

// Field order matters because the tests initialise it by position. Trailing fields may be left out
// and take the defaults below, but an explicit {} for kind gives the enumerator with value zero,
// not the default written here. Null name and parentKey mean the value is absent.
struct RowShape {
    const char *key;
    const char *label;
    qint64 seconds;
    WorkTimeRowKind kind = WorkTimeRowKind::category;
    qint64 sessions = 1;
    const char *name = nullptr;
    const char *parentKey = nullptr;
    qint64 depth = 0;
    qint64 priority = 3;
};

// Literals are decoded as UTF-8, which the Turkish letters need. A null name or parentKey becomes
// nullopt instead of an empty string, so a row without a parent differs from one whose parent key
// is empty.
WorkTimeRow row(const RowShape &shape)
{
    return WorkTimeRow({.key = QString::fromUtf8(shape.key),
                        .label = QString::fromUtf8(shape.label),
                        .seconds = shape.seconds,
                        .priority = shape.priority,
                        .kind = shape.kind,
                        .sessionCount = shape.sessions,
                        .depth = shape.depth,
                        .name = shape.name ? std::optional(QString::fromUtf8(shape.name)) : std::nullopt,
                        .parentKey = shape.parentKey ? std::optional(QString::fromUtf8(shape.parentKey)) : std::nullopt});
}

// The total is passed in, not summed from the rows, so a test that changes rows must change it as
// well.
WorkTimeSection categories(std::vector<WorkTimeRow> rows, qint64 total)
{
    return WorkTimeSection(u"categories"_s, u"Kategoriler"_s, WorkTimeSectionKind::categories, std::move(rows), total);
}

WorkTimeSection platforms(std::vector<WorkTimeRow> rows, qint64 total)
{
    return WorkTimeSection(u"platforms"_s, u"Platformlar"_s, WorkTimeSectionKind::platforms, std::move(rows), total);
}

// Work 1 h with its subcategory Yazı 15 min, 90 min over 4 sessions of Kişisel, and 10 min
// without a category; a pressing platform far over its baseline with 6 h, and 30 min of creator
// time without a platform.
std::vector<WorkTimeSection> dayOfWork()
{
    // The totals count top-level rows: 3600 + 5400 + 600 = 9600 s. The 900 s of the subcategory
    // are left out because its parent's 3600 s contain them. For platforms, 21600 + 1800 = 23400
    // s.
    return {categories({row({"category:1", "İş", 3600, WorkTimeRowKind::category, 3, "İş"}),
                        row({"category:2", "İş / Yazı", 900, WorkTimeRowKind::category, 2, "Yazı", "category:1", 1}),
                        row({"category:3", "Kişisel", 5400, WorkTimeRowKind::category, 4, "Kişisel"}),
                        row({"category:none", "Kategorisiz", 600, WorkTimeRowKind::uncategorized, 0})},
                       9600),
            platforms({row({"platform:7", "Platform · YouTube", 21600, WorkTimeRowKind::platform, 5, "YouTube", nullptr,
                            0, 1}),
                       row({"creator:unassigned", "İçerik üretimi · Platformsuz", 1800,
                            WorkTimeRowKind::creatorUnassigned, 1, "Platformsuz içerik"})},
                      23400)};
}

// The click callback captures this, so a probe has to stay where it was constructed; a copy would
// still report into the first one's vector. Members are initialised in declaration order, so
// opened exists before the callback that writes to it.
struct SectionsProbe {
    testing::ComponentPage page;
    std::vector<FocusNavigationTarget> opened;
    FocusWorkTimeSections *sections;

    explicit SectionsProbe(int width, const OrvelTheme &theme = OrvelTheme::light())
        : page(theme, width, 0),
          sections(new FocusWorkTimeSections([this](const FocusNavigationTarget &target) { opened.push_back(target); }))
    {
        page.add(sections);
    }

    // Sections are set before the page is shown, so the first visible layout already has its rows.
    // Tests of later changes call setSections on the widget directly.
    void show(const std::vector<WorkTimeSection> &shown)
    {
        sections->setSections(shown);
        page.show();
    }

    // Gives null when no child has that object name, which the tests also use to prove that a card
    // is gone.
    QWidget *card(const QString &id) const { return sections->findChild<QWidget *>(id); }
    FocusWorkTimeBar *bar(const char *name) const
    {
        // The cast gives null both for a missing child and for one of another type, so a single
        // null check in a test covers both.
        return dynamic_cast<FocusWorkTimeBar *>(sections->findChild<QWidget *>(QString::fromLatin1(name)));
    }
};

TEST(FocusWorkTimeRules, BarsCompareTopLevelRowsWithTheLargestAndSubcategoriesWithTheirParent)
{
    const struct {
        const char *name;
        std::vector<WorkTimeRow> rows;
        std::vector<double> fractions;
    } cases[] = {
        {"a quarter of the parent; the largest top-level row is full",
         dayOfWork()[0].rows(),
         {3600.0 / 5400, 0.25, 1.0, 600.0 / 5400}},
        {"a subcategory whose parent has no row compares with the largest top-level row",
         {row({"category:1", "İş", 1200}), row({"category:5", "Ev / Bahçe", 600, {}, 1, "Bahçe", "category:4", 1})},
         {1.0, 0.5}},
        {"without top-level rows the reference is one second",
         {row({"category:5", "Ev / Bahçe", 3, {}, 1, "Bahçe", "category:4", 1})},
         {3.0}},
    };
    // The doubles are compared exactly, so the expected values are written as divisions, 3600.0 /
    // 5400 and not 0.667. In the last case 3 s against the one-second reference gives 3.0, which
    // shows that the rule itself doesn't cap fractions at 1.
    for (const auto &c : cases)
        EXPECT_EQ(focusWorkTimeFractions(c.rows), c.fractions) << c.name;
}

// Averages are cut down, not rounded: 5400 s / 4 = 1350 s or 22.5 min, shown as 22; 100 / 3 shows
// 33 s; 7500 / 2 = 3750 s shows 1 h 02 min. Zero sessions gives a sentence in place of an average.
// The target id is the number after the colon in the key, and keys without a number give no
// target.
TEST(FocusWorkTimeRules, SessionLineAverageAndTargets)
{
    const struct {
        RowShape shape;
        const char *sessions;
        std::optional<FocusNavigationTarget> target;
    } cases[] = {
        {{"category:12", "İş", 5400, WorkTimeRowKind::category, 4}, "4 oturum · Oturum başına 22 dk",
         FocusNavigationTarget{.kind = FocusNavigationTargetKind::category, .id = 12}},
        {{"platform:3", "Platform · X", 100, WorkTimeRowKind::platform, 3}, "3 oturum · Oturum başına 33 sn",
         FocusNavigationTarget{.kind = FocusNavigationTargetKind::platform, .id = 3}},
        {{"category:none", "Kategorisiz", 45, WorkTimeRowKind::uncategorized, 0}, "Henüz tamamlanmış oturum yok",
         std::nullopt},
        {{"creator:unassigned", "İçerik üretimi · Platformsuz", 7500, WorkTimeRowKind::creatorUnassigned, 2},
         "2 oturum · Oturum başına 1 sa 02 dk", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shape.key);
        EXPECT_EQ(focusWorkTimeSessionText(row(c.shape)), QString::fromUtf8(c.sessions));
        EXPECT_EQ(focusWorkTimeRowTarget(row(c.shape)), c.target);
    }
}

TEST(FocusWorkTimeRules, CreatorTimeWithoutAPlatformRunsOverAsAContentIdea)
{
    // 30 hours at priority 3: two and a half times a content idea's 12 hours, but under
    // 2.5 times a category's 16 hours.
    const qint64 thirtyHours = 30 * 3600;
    // Kind is the one input that differs between these three rows; priority 3 comes from the
    // RowShape default. 30 / 12 is exactly 2.5, so this also pins that reaching the limit counts.
    EXPECT_EQ(focusWorkTimeSignal(row({"creator:unassigned", "x", thirtyHours, WorkTimeRowKind::creatorUnassigned})).score(),
              55);
    EXPECT_EQ(focusWorkTimeSignal(row({"category:none", "x", thirtyHours, WorkTimeRowKind::uncategorized})).score(), 0);
    EXPECT_EQ(focusWorkTimeSignal(row({"platform:1", "x", thirtyHours, WorkTimeRowKind::platform})).score(), 0);
}

TEST(FocusWorkTimeSections, WithoutTrackedTimeOnlyTheEmptyText)
{
    SectionsProbe probe(1000);
    probe.show({});
    auto *empty = probe.sections->findChild<QLabel *>(u"focus-work-time-empty"_s);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->isVisible());
    EXPECT_EQ(empty->text(), u"Henüz kronometre kaydı yok"_s);
    EXPECT_FALSE(probe.sections->findChild<QWidget *>(u"focus-work-time-dashboard"_s)->isVisible());

    // The same label pointer is used through both changes, so the empty text has to be hidden and
    // shown again, not rebuilt.
    probe.sections->setSections(dayOfWork());
    EXPECT_FALSE(empty->isVisible());
    probe.sections->setSections({});
    EXPECT_TRUE(empty->isVisible());
    // No events are processed after the clearing call, so a card merely queued with deleteLater
    // and still a child would be found here.
    EXPECT_FALSE(probe.card(u"focus-work-time-categories"_s));
}

// At 958 px each lane is (958 - 18) / 2 = 470 px wide, with 18 px between them. One pixel less and
// the cards stack at full width.
TEST(FocusWorkTimeSections, CardsStandSideBySideFrom958PixelsAndCategoriesAloneTakeTheLeftLane)
{
    const struct {
        const char *name;
        int width;
        bool withPlatforms;
        bool sideBySide;
        const char *screenshot;
    } cases[] = {
        {"two lanes fit", 958, true, true, "focus-work-time-sections-wide"},
        {"one pixel short", 957, true, false, "focus-work-time-sections-narrow"},
        {"categories alone, two lanes", 1200, false, true, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The stacked layout is drawn in the dark theme and the others in the light one, so the
        // two screenshots cover both. For the case without platforms, sideBySide does nothing
        // beyond this choice.
        SectionsProbe probe(c.width, c.sideBySide ? OrvelTheme::light() : OrvelTheme::dark());
        std::vector<WorkTimeSection> shown = dayOfWork();
        // Relies on dayOfWork putting the platforms section last.
        if (!c.withPlatforms)
            shown.pop_back();
        probe.show(shown);
        QWidget *left = probe.card(u"focus-work-time-categories"_s);
        ASSERT_TRUE(left);
        EXPECT_EQ(left->findChild<QLabel *>(u"focus-work-time-title"_s)->text(), u"Kategoriler"_s);
        EXPECT_EQ(left->findChild<QLabel *>(u"focus-work-time-total"_s)->text(), u"2 sa 40 dk"_s);
        EXPECT_EQ(left->x(), 0);
        if (!c.withPlatforms) {
            EXPECT_FALSE(probe.card(u"focus-work-time-platforms"_s));
            EXPECT_EQ(left->width(), (c.width - 18) / 2) << "one lane of two";
            // Also skips the screenshot, whose name is null in this case.
            continue;
        }
        QWidget *right = probe.card(u"focus-work-time-platforms"_s);
        ASSERT_TRUE(right);
        if (c.sideBySide) {
            EXPECT_EQ(right->y(), left->y());
            EXPECT_EQ(right->x(), left->width() + 18);
        } else {
            EXPECT_EQ(right->x(), 0);
            EXPECT_EQ(right->width(), c.width);
            // QRect::bottom() is the last row inside the rectangle, so + 1 reaches the first pixel
            // below the card and 18 is the gap.
            EXPECT_EQ(right->y(), left->geometry().bottom() + 1 + 18);
        }
        probe.page.screenshot(QString::fromLatin1(c.screenshot));
    }
}

TEST(FocusWorkTimeSections, RowsShowTheirNameTimeSessionsAndShare)
{
    SectionsProbe probe(1000);
    probe.show(dayOfWork());
    // The object name comes from the row key with its colon turned into a dash: category:1 ends in
    // category-1.
    FocusWorkTimeBar *parent = probe.bar("focus-work-time-row-category-1");
    FocusWorkTimeBar *child = probe.bar("focus-work-time-row-category-2");
    FocusWorkTimeBar *largest = probe.bar("focus-work-time-row-category-3");
    FocusWorkTimeBar *uncategorized = probe.bar("focus-work-time-row-category-none");
    FocusWorkTimeBar *unassigned = probe.bar("focus-work-time-row-creator-unassigned");
    ASSERT_TRUE(parent && child && largest && uncategorized && unassigned);

    EXPECT_EQ(child->labelText(), u"Yazı"_s) << "the display name, not the path";
    EXPECT_EQ(uncategorized->labelText(), u"Kategorisiz"_s);
    EXPECT_EQ(unassigned->labelText(), u"Platformsuz içerik"_s);
    EXPECT_EQ(largest->durationText(), u"1 sa 30 dk"_s);
    EXPECT_EQ(largest->sessionText(), u"4 oturum · Oturum başına 22 dk"_s);
    EXPECT_EQ(uncategorized->sessionText(), u"Henüz tamamlanmış oturum yok"_s);

    EXPECT_DOUBLE_EQ(child->fillFraction(), 0.25);
    EXPECT_DOUBLE_EQ(largest->fillFraction(), 1.0);
    EXPECT_TRUE(child->isDense());
    EXPECT_FALSE(parent->isDense());
    EXPECT_EQ(child->barRect().height(), 6);
    EXPECT_EQ(parent->barRect().height(), 9);
    EXPECT_EQ(child->barRect().left() - parent->barRect().left(), 22) << "indented a level";
    // The bar loses on the right nothing of what it gains on the left: with the same 22 px taken
    // from its width, both bars end at the same right edge.
    EXPECT_EQ(child->barRect().width(), parent->barRect().width() - 22);
    EXPECT_GT(child->y(), parent->y()) << "the child under its parent";
    EXPECT_EQ(child->y() - parent->geometry().bottom() - 1, 0) << "the parent's 12 px inset below is its own";
    EXPECT_EQ(parent->height() - (parent->barRect().bottom() + 1), 12);
}

TEST(FocusWorkTimeSections, CategoryAndPlatformRowsOpenTheirTargetOthersDoNothing)
{
    SectionsProbe probe(1000);
    probe.show(dayOfWork());
    for (const char *name : {"focus-work-time-row-category-none", "focus-work-time-row-creator-unassigned",
                             "focus-work-time-row-category-2", "focus-work-time-row-platform-7"}) {
        FocusWorkTimeBar *bar = probe.bar(name);
        ASSERT_TRUE(bar) << name;
        // Aims at the bar's centre, which lies past the indent for the subcategory row.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->barRect().center());
    }
    // The two rows without a target are clicked first and must add nothing. Vector equality also
    // checks that the targets arrive in click order.
    EXPECT_EQ(probe.opened, (std::vector<FocusNavigationTarget>{
                                {.kind = FocusNavigationTargetKind::category, .id = 2},
                                {.kind = FocusNavigationTargetKind::platform, .id = 7},
                            }));
    // The indent is not part of the tappable row.
    FocusWorkTimeBar *child = probe.bar("focus-work-time-row-category-2");
    // x = 10 falls inside the 22 px indent of a first-level subcategory, so the count stays at 2.
    QTest::mouseClick(child, Qt::LeftButton, {}, QPoint(10, child->barRect().center().y()));
    EXPECT_EQ(probe.opened.size(), 2u);
}

TEST(FocusWorkTimeSections, AHighPriorityRowFarOverItsBaselineWarnsAndALowPriorityOneNever)
{
    SectionsProbe probe(1000);
    const qint64 tenHours = 10 * 3600; // four times the 150 min of priority 1
    // Both rows have the same kind, time and sessions and differ in priority, 1 against 5, so the
    // warning can be traced to priority alone.
    probe.show({categories({row({"category:1", "Acil", tenHours, WorkTimeRowKind::category, 5, "Acil", nullptr, 0, 1}),
                            row({"category:2", "Hobi", tenHours, WorkTimeRowKind::category, 5, "Hobi", nullptr, 0, 5})},
                           2 * tenHours)});
    FocusWorkTimeBar *urgent = probe.bar("focus-work-time-row-category-1");
    FocusWorkTimeBar *hobby = probe.bar("focus-work-time-row-category-2");
    ASSERT_TRUE(urgent && hobby);
    ASSERT_TRUE(urgent->warning());
    EXPECT_EQ(urgent->warning()->textLabel()->text(), u"Süre uyarısı · 100/100"_s);
    EXPECT_TRUE(urgent->warning()->isVisible());
    EXPECT_GT(urgent->barRect().top(), urgent->warning()->geometry().bottom()) << "the badge stands above the bar";
    // The bar takes the warning's text colour for score 100, while the row without a warning keeps
    // the theme's primary colour.
    EXPECT_EQ(urgent->fillColor(), overtimeTextColor(*urgent, 100));
    EXPECT_FALSE(hobby->warning());
    EXPECT_EQ(hobby->fillColor(), OrvelTheme::primary());
    EXPECT_GT(urgent->height(), hobby->height());
    probe.page.screenshot(u"focus-work-time-sections-warning"_s);
}

TEST(FocusWorkTimeSections, ATickMovesTheRunningRowInPlaceAndEqualSectionsRepaintNothing)
{
    SectionsProbe probe(1000);
    std::vector<WorkTimeSection> shown = dayOfWork();
    probe.show(shown);
    // A QPointer turns null when its widget is destroyed, so comparing it later with a fresh
    // lookup tells a kept widget from a rebuilt one, even if the new one got the same address.
    QPointer<QWidget> card = probe.card(u"focus-work-time-categories"_s);
    QPointer<FocusWorkTimeBar> running = probe.bar("focus-work-time-row-category-1");
    QPointer<FocusWorkTimeBar> idle = probe.bar("focus-work-time-row-category-3");
    ASSERT_TRUE(card && running && idle);
    // Lets the paints from the first show finish before the counters are attached, so they count
    // what the updates cause.
    QApplication::processEvents();
    testing::WidgetPaintCounter runningPaints(running);
    testing::WidgetPaintCounter idlePaints(idle);

    probe.sections->setSections(shown);
    QApplication::processEvents();
    EXPECT_EQ(runningPaints.paints() + idlePaints.paints(), 0) << "the same sections again";

    // A minute later «İş» has grown; «Kişisel» is still the largest row and stays as it was.
    std::vector<WorkTimeRow> rows = shown[0].rows();
    // The largest row stays at 5400 s, so the reference for top-level bars doesn't move and the
    // idle row's fraction remains 1.0. Growing past 5400 would change that row and its paint
    // count.
    rows[0] = row({"category:1", "İş", 3660, WorkTimeRowKind::category, 3, "İş"});
    shown[0] = categories(rows, 9660);
    probe.sections->setSections(shown);
    QApplication::processEvents();
    EXPECT_EQ(probe.card(u"focus-work-time-categories"_s), card.data());
    EXPECT_EQ(probe.bar("focus-work-time-row-category-1"), running.data());
    EXPECT_EQ(running->durationText(), u"1 sa 01 dk"_s);
    // A lower bound, since Qt may split or merge repaints; the idle row's count must be exactly
    // zero.
    EXPECT_GE(runningPaints.paints(), 1);
    EXPECT_EQ(idlePaints.paints(), 0);
    EXPECT_EQ(card->findChild<QLabel *>(u"focus-work-time-total"_s)->text(), u"2 sa 41 dk"_s);

    // A category that got its first time comes in at its place; a row that is gone goes.
    rows.insert(rows.begin() + 2, row({"category:4", "Ev", 120, WorkTimeRowKind::category, 1, "Ev"}));
    // Drops the uncategorized row, which is last. The new total is 3660 + 120 + 5400 = 9180 s.
    rows.pop_back();
    shown[0] = categories(rows, 9180);
    probe.sections->setSections(shown);
    QApplication::processEvents();
    // The bar is matched by its key, not by its position: it moved down a place and must still be
    // the same widget.
    EXPECT_EQ(probe.bar("focus-work-time-row-category-3"), idle.data());
    EXPECT_FALSE(probe.bar("focus-work-time-row-category-none"));
    // Starts below zero so that a first row at y = 0 passes the strict comparison.
    int previousTop = -1;
    for (const WorkTimeRow &shownRow : rows) {
        FocusWorkTimeBar *bar = dynamic_cast<FocusWorkTimeBar *>(card->findChild<QWidget *>(focusWorkTimeRowName(shownRow)));
        ASSERT_TRUE(bar);
        EXPECT_GT(bar->y(), previousTop) << shownRow.key().toStdString();
        previousTop = bar->y();
    }
    EXPECT_GE(card->height(), card->sizeHint().height()) << "the card grew with its new row";
}

} // namespace focus_work_time_sections_test
} // namespace orvel
