/*
 * Checks the Focus panels apart from the page: which ranked candidates belong to today, which one
 * the timer runs for, where grid cells draw their lines, and how the panels lay out on both sides
 * of their width limits. The first three are plain function calls on candidates made by the
 * helpers below. The panel tests take a container from FocusPageHarness, put the panel into a
 * PanelWindow and change its width. Positions and sizes are read after the event loop has settled,
 * because Qt delivers layout requests through it.
 */
#include "focus_page_fixture.h"

#include "ui/widgets/adaptive_equal_grid.h"
#include "ui/widgets/lane_geometry.h"
#include "features/focus/focus_shared_panels.h"
#include "features/shared/planner/priority_span_dashboard.h"

using namespace Qt::StringLiterals;

namespace orvel::focus_shared_panels_test {

using focus_page_fixture::FocusPageHarness;

// Both dates go to the task and not to the candidate, so a test about the day depends on the
// task's plannedDate or routineDate. The id is shared by candidate and task.
FocusCandidate taskCandidate(qint64 id, qint64 score, std::optional<Instant> planned = std::nullopt,
                             std::optional<Instant> routineDate = std::nullopt)
{
    return FocusCandidate({.kind = FocusCandidateKind::task,
                           .id = id,
                           .title = u"Görev %1"_s.arg(id),
                           .contextLabel = u"İş"_s,
                           .score = score,
                           .reason = u"Dengeli aday"_s,
                           .task = testing::newTask(u"Görev %1"_s.arg(id),
                                                    {.id = id, .plannedDate = planned, .routineDate = routineDate})});
}

// Takes no date, as the routine gets only an id and a title; the plan test expects it among
// today's candidates all the same.
FocusCandidate routineCandidate(qint64 id, qint64 score)
{
    return FocusCandidate({.kind = FocusCandidateKind::routine,
                           .id = id,
                           .title = u"Rutin %1"_s.arg(id),
                           .score = score,
                           .routine = Routine(RoutineFields{.id = id, .title = u"Rutin %1"_s.arg(id)})});
}

// The planned day has no default, so a caller that needs none passes std::nullopt.
FocusCandidate ideaCandidate(qint64 id, qint64 score, std::optional<Instant> planned)
{
    return FocusCandidate({.kind = FocusCandidateKind::contentIdea,
                           .id = id,
                           .title = u"Fikir %1"_s.arg(id),
                           .score = score,
                           .idea = CreatorContentIdea({.id = id, .title = u"Fikir %1"_s.arg(id), .plannedDate = planned})});
}

// A panel alone in a window of a given width.
struct PanelWindow {
    // Owns the panel once the layout has taken it in, and deletes it with itself. Declare a
    // PanelWindow after the harness, as the tests do: locals die in reverse order, so the panel
    // goes before the container it was given.
    QWidget window;
    explicit PanelWindow(QWidget *panel, int width)
    {
        auto *column = new QVBoxLayout(&window);
        // Without margins the panel is exactly as wide as the window, which the checks at limits
        // such as 939 and 940 rely on.
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(panel);
        // Takes up the rest of the 1200 px, so the panel is not pulled taller than its content.
        column->addStretch(1);
        window.resize(width, 1200);
        window.show();
        // EXPECT rather than ASSERT, since a fatal assertion returns from its function and cannot
        // be used in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        testing::settle();
    }
    void setWidth(int width)
    {
        window.resize(width, 1200);
        testing::settle();
    }
};

TEST(TodayFocusCandidates, KeepTodaysInRankOrder)
{
    // Late in the evening, so that calendar days and elapsed time disagree: tomorrow is only 30
    // minutes away and the 17th at 23:59 less than a day back, yet both are left out, while 01:00
    // today is kept.
    const Instant now = Instant::local(2026, 3, 18, 23, 30);
    const Instant today = Instant::local(2026, 3, 18);
    const Instant tomorrow = Instant::local(2026, 3, 19);
    // Handed over already ranked, with scores falling from 90 to 10; the expected titles keep this
    // order.
    const std::vector<FocusCandidate> ranked{
        taskCandidate(1, 90, tomorrow),          // tomorrow: not today's
        routineCandidate(2, 80),                 // every routine, whatever its schedule
        taskCandidate(3, 70, today.addSeconds(3600)),
        taskCandidate(4, 60, std::nullopt, today), // a routine's task of today
        taskCandidate(5, 50),                    // no day at all
        ideaCandidate(6, 40, today),
        ideaCandidate(7, 30, tomorrow),
        taskCandidate(8, 20, Instant::local(2026, 3, 17, 23, 59)),
        // A date keeps its own calendar day: the 18th in UTC is today even where it is the 19th.
        taskCandidate(9, 10, Instant::utc(2026, 3, 18, 23, 30)),
    };
    QStringList titles;
    for (const FocusCandidate &candidate : buildTodayFocusCandidates(ranked, now))
        titles << candidate.title();
    EXPECT_EQ(titles, (QStringList{u"Rutin 2"_s, u"Görev 3"_s, u"Görev 4"_s, u"Fikir 6"_s, u"Görev 9"_s}));

    titles.clear();
    // Candidate 1 is tomorrow's and uses up no place: with a limit of 3 the result is 2, 3 and 4.
    // Cutting the ranked list first would leave only 2 and 3.
    for (const FocusCandidate &candidate : buildTodayFocusCandidates(ranked, now, 3))
        titles << candidate.title();
    EXPECT_EQ(titles, (QStringList{u"Rutin 2"_s, u"Görev 3"_s, u"Görev 4"_s}))
        << "a limit counts today's candidates, not the ranked ones it passes over";
}

TEST(FocusCandidateRunning, OnlyTheCandidatesOwnRecordRuns)
{
    const auto timerOn = [](TimerTargetType type, qint64 id) {
        return FocusTimerSnapshot(FocusTimerSnapshotFields{.targetType = type, .targetId = id});
    };
    // The id 5 comes back under several target types, because a task and a routine may share an
    // id: type and id must both match.
    const struct {
        const char *name;
        FocusTimerSnapshot timer;
        FocusCandidate candidate;
        bool running;
    } cases[] = {
        {"its task", timerOn(TimerTargetType::task, 5), taskCandidate(5, 1), true},
        {"another task", timerOn(TimerTargetType::task, 6), taskCandidate(5, 1), false},
        {"its routine", timerOn(TimerTargetType::routine, 5), routineCandidate(5, 1), true},
        {"a routine of the task's id", timerOn(TimerTargetType::routine, 5), taskCandidate(5, 1), false},
        {"its idea", timerOn(TimerTargetType::creatorIdea, 5), ideaCandidate(5, 1, std::nullopt), true},
        {"a block of the idea", timerOn(TimerTargetType::creatorTask, 5), ideaCandidate(5, 1, std::nullopt), false},
        {"a category", timerOn(TimerTargetType::category, 5), taskCandidate(5, 1), false},
        {"nothing runs", FocusTimerSnapshot(), taskCandidate(5, 1), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isFocusCandidateRunning(c.timer, c.candidate), c.running) << c.name;
}

TEST(FocusGridCellLines, LinesStopAtTheRowEndAndTheLastRow)
{
    using Lines = FocusGridCellLines;
    const struct {
        int count;
        int columns;
        // One {right, bottom} pair for each cell, so the list needs count entries; the loop
        // indexes it without a range check. With four cells in two columns, cell 2 opens the last
        // row: a line towards cell 3 and none below, hence {true, false}.
        std::vector<Lines> lines;
    } cases[] = {
        // Five in two columns: the fifth spans the last row alone and draws nothing.
        {5, 2, {{true, true}, {false, true}, {true, true}, {false, true}, {false, false}}},
        {4, 2, {{true, true}, {false, true}, {true, false}, {false, false}}},
        {3, 1, {{false, true}, {false, true}, {false, false}}},
        {1, 2, {{false, false}}},
    };
    for (const auto &c : cases) {
        for (int index = 0; index < c.count; ++index)
            EXPECT_EQ(focusGridCellLines(index, c.count, c.columns), c.lines[std::size_t(index)])
                << c.count << " in " << c.columns << ", cell " << index;
    }
}

TEST(FocusPrioritizationPanel, TwoCompactColumnsFrom940WithTheLoneLastCellAcross)
{
    // Only the container is used. The page is never started, and the candidates go straight to the
    // panel.
    FocusPageHarness h;
    auto *panel = new FocusPrioritizationPanel(*h.container, [](const FocusCandidate &) {}, [](const FocusNavigationTarget &) {});
    std::vector<FocusCandidate> five;
    for (qint64 id = 1; id <= 5; ++id)
        five.push_back(taskCandidate(id, 100 - 10 * (id - 1)));
    // The loop gives 100, 90, 80, 70 and 60; the last becomes 50 so that its share of the best
    // score is exactly one half.
    five[4] = taskCandidate(5, 50);
    panel->setCandidates(five, false);
    PanelWindow shown(panel, 939);

    // Reads the grid anew on each call. A cell that is not a candidate tile comes back as null,
    // which the first loop below stops at.
    const auto cells = [&] {
        std::vector<FocusCandidateTile *> tiles;
        for (QWidget *cell : panel->grid()->cells())
            tiles.push_back(dynamic_cast<FocusCandidateTile *>(cell));
        return tiles;
    };
    ASSERT_EQ(panel->grid()->width(), 939);
    EXPECT_EQ(panel->grid()->columns(), 1);
    for (FocusCandidateTile *tile : cells()) {
        ASSERT_TRUE(tile);
        EXPECT_FALSE(tile->compact());
        EXPECT_FALSE(tile->lines().right);
    }
    // In one column each cell is a row of its own, so the fourth still has a row beneath it and
    // only the fifth is last.
    EXPECT_TRUE(cells()[3]->lines().bottom);
    EXPECT_FALSE(cells()[4]->lines().bottom);

    shown.setWidth(940);
    EXPECT_EQ(panel->grid()->columns(), 2);
    const std::vector<FocusCandidateTile *> tiles = cells();
    ASSERT_EQ(tiles.size(), 5u);
    for (const FocusCandidateTile *tile : tiles)
        EXPECT_TRUE(tile->compact());
    // Five cells in two columns leave the fifth alone in its row, where it takes all 940 px; the
    // others get 940 / 2 = 470, with no gap between them.
    EXPECT_EQ(tiles[4]->width(), 940);
    EXPECT_EQ(tiles[0]->width(), 470);
    EXPECT_EQ(tiles[4]->lines(), (FocusGridCellLines{false, false}));
    EXPECT_EQ(tiles[2]->lines(), (FocusGridCellLines{true, true}));
    // Bars measure against the panel's best: 100 fills it, 50 half of it.
    EXPECT_DOUBLE_EQ(tiles[0]->scoreShare(), 1.0);
    EXPECT_DOUBLE_EQ(tiles[4]->scoreShare(), 0.5);
}

TEST(TodayFocusPanel, TrackedTimeBesideThePlanFrom954AndThePlanAloneWithoutIt)
{
    FocusPageHarness h;
    auto *panel = new TodayFocusPanel(*h.container, [](const FocusCandidate &) {}, [](const FocusNavigationTarget &) {});
    panel->setCandidates({routineCandidate(1, 7)}, false);
    panel->setTrackedRows({TodayFocusTime{.label = u"Rapor"_s, .seconds = 120, .kind = TodayFocusTimeKind::task}});
    PanelWindow shown(panel, 954);
    PrioritySpanDashboard *columns = panel->columns();
    // Both pointers are used again after the resizes and the new rows, so the panel has to keep
    // these tiles for as long as there is tracked time.
    QWidget *tracked = columns->tile(u"focus-today-tracked-tile"_s);
    QWidget *plan = columns->tile(u"focus-today-plan-tile"_s);
    ASSERT_TRUE(tracked && plan);
    EXPECT_EQ(columns->laneCount(), 2);
    EXPECT_EQ(tracked->y(), plan->y());
    EXPECT_LT(tracked->x(), plan->x());
    // The plan is 470 px wide there, so its rows are compact.
    EXPECT_TRUE(dynamic_cast<FocusCandidateTile *>(plan->findChild<QWidget *>(u"focus-candidate-routine-1"_s))->compact());

    // One pixel less than 954 puts both tiles into a single lane, with the tracked time on top.
    shown.setWidth(953);
    EXPECT_EQ(columns->laneCount(), 1);
    EXPECT_LT(tracked->y(), plan->y());

    // More rows make the tracked time taller, and the plan below it moves down.
    const int oneRow = tracked->height();
    panel->setTrackedRows({TodayFocusTime{.label = u"İş"_s, .seconds = 300, .kind = TodayFocusTimeKind::category},
                           TodayFocusTime{.label = u"Rapor"_s, .seconds = 180, .kind = TodayFocusTimeKind::task, .depth = 1},
                           TodayFocusTime{.label = u"Okuma"_s, .seconds = 120, .kind = TodayFocusTimeKind::routine}});
    testing::settle();
    // Two rows were added, so this asks for more than 30 px a row on average without fixing the
    // row height.
    EXPECT_GT(tracked->height(), oneRow + 60);
    // QRect::bottom() is the last row of pixels inside the rectangle, so 1 leads just below it and
    // 14 is the gap. A tile at 0 that is 100 px tall has its bottom at 99, and the plan starts at
    // 114.
    EXPECT_EQ(plan->y(), tracked->geometry().bottom() + 1 + 14);

    // Below 470 px the plan's rows leave their compact form and grow; the plan grows with them.
    shown.setWidth(469);
    auto *row = dynamic_cast<FocusCandidateTile *>(plan->findChild<QWidget *>(u"focus-candidate-routine-1"_s));
    EXPECT_FALSE(row->compact());
    // The rows' new size travels up one widget per turn of the event loop.
    EXPECT_TRUE(testing::waitUntil([&] { return plan->height() == heightAtWidth(*plan, 469); }))
        << plan->height() << " for " << heightAtWidth(*plan, 469);
    EXPECT_EQ(plan->y(), tracked->geometry().bottom() + 1 + 14);
    // Back to the single-lane width, which the plan's tile must fill below.
    shown.setWidth(953);

    // Without tracked time the plan takes the whole width, and says what it lacks.
    panel->setTrackedRows({});
    // The flag picks the empty text: true names content ideas beside tasks, false names tasks
    // alone.
    panel->setCandidates({}, true);
    testing::settle();
    EXPECT_EQ(columns->tile(u"focus-today-tracked-tile"_s), nullptr);
    EXPECT_EQ(columns->tile(u"focus-today-plan-tile"_s)->width(), 953);
    EXPECT_EQ(panel->findChild<QLabel *>(u"focus-today-plan-empty"_s)->text(),
              u"Bugün için planlanmış görev veya içerik fikri yok. Rutinler burada her gün görünür."_s);
    // No settling here: the label's text has to change within the call itself.
    panel->setCandidates({}, false);
    EXPECT_EQ(panel->findChild<QLabel *>(u"focus-today-plan-empty"_s)->text(),
              u"Bugün için planlanmış görev yok. Rutinler burada her gün görünür."_s);
}

} // namespace orvel::focus_shared_panels_test
